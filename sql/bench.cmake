# The SQL module's benchmark, sql_bench.cpp, in the benchmark program:
# included from bench/CMakeLists.txt after the program is defined.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3_BENCH REQUIRED IMPORTED_TARGET sqlite3)
target_sources(ormflt_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench/sql_bench.cpp)
target_link_libraries(ormflt_bench PRIVATE PkgConfig::SQLITE3_BENCH)
add_dependencies(ormflt_bench flatfile_sql)
