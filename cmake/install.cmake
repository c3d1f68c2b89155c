# orm_install(<target>...): puts targets into the installed package, under
# the name ormflt01::<target>: libraries (shared, module or static) in the
# lib folder, programs in bin. The four libraries and the tool are
# installed from cmake/package.cmake; a front end that lands calls this in
# its own CMakeLists.txt for what it builds.
set(ORM_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ormflt01)

# A target whose installed run path is relative to its own folder ($ORIGIN)
# is linked with that run path in the build tree too: otherwise CMake pads
# the build run path with an empty entry to make room for the installed one,
# and an empty entry makes the loader search the working directory.
function(orm_install)
  foreach(target ${ARGN})
    get_target_property(rpath ${target} INSTALL_RPATH)
    if(rpath MATCHES "^\\$ORIGIN")
      set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
    endif()
  endforeach()
  install(TARGETS ${ARGN} EXPORT ormflt01Targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
