# What `cmake --install` puts under the prefix: the four libraries, the tool,
# the headers and the examples, and the two descriptions that let programs
# outside the tree find them: a CMake package (find_package(ormflt01), with
# imported targets ormflt01::<target>) and a pkg-config file (ormflt01.pc).
# Included after every folder, so that front ends have added theirs
# (orm_install, cmake/install.cmake).
include(CMakePackageConfigHelpers)

# The driver finds its host libraries beside it ($ORIGIN) and the engine
# finds the driver beside it; installed programs find the libraries from
# their own folder (the tool, in the build tree, looks in ../lib itself).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ORM_PROGRAM_RPATH "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH ORM_BIN_TO_LIB /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set(ORM_PROGRAM_RPATH "$ORIGIN/${ORM_BIN_TO_LIB}")
endif()
set_target_properties(flatfile PROPERTIES INSTALL_RPATH "${ORM_PROGRAM_RPATH}")

orm_install(orm_interface ormflt01 ormix01 ormkrb01 ormcs01 flatfile)

# The C interface for host programs, and the C++ interface the project's own
# programs use (without the platform layer's and the binder's, which are
# internal).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ormflt01 DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/orm DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        PATTERN platform.h EXCLUDE
        PATTERN service_list.h EXCLUDE)

# The example tables and the example host program's sources, which build
# on their own against the installed package.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

install(EXPORT ormflt01Targets NAMESPACE ormflt01:: DESTINATION ${ORM_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ormflt01Config.cmake.in
                              ${PROJECT_BINARY_DIR}/ormflt01Config.cmake INSTALL_DESTINATION ${ORM_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ormflt01ConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ormflt01Config.cmake ${PROJECT_BINARY_DIR}/ormflt01ConfigVersion.cmake
        DESTINATION ${ORM_PACKAGE_DIR})

# The pkg-config file names its prefix relative to its own folder, so the
# installed tree may be moved (or installed with --prefix) as a whole.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ORM_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH ORM_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" ORM_PC_TO_PREFIX "${ORM_PC_TO_PREFIX}")
  set(ORM_PC_PREFIX "\${pcfiledir}/${ORM_PC_TO_PREFIX}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/ormflt01.pc.in ${PROJECT_BINARY_DIR}/ormflt01.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ormflt01.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
