# orm_install(<target>...): puts targets into the installed package, under
# the name ormflt01::<target>: libraries (shared, module or static) in the
# lib folder, programs in bin. The four libraries and the tool are
# installed from cmake/package.cmake; a front end that lands calls this in
# its own CMakeLists.txt for what it builds.
set(ORM_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ormflt01)

function(orm_install)
  install(TARGETS ${ARGN} EXPORT ormflt01Targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
