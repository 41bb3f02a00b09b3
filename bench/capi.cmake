pictavo_benchmark(bench_capi DEPENDS libpictavo icons peres util platform)
target_compile_definitions(bench_capi PRIVATE PICTAVO_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
# The Python module over the same corpus and the 400 MB program bench_capi makes.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/bench_pictavo_python.in
               ${CMAKE_BINARY_DIR}/bin/bench_pictavo_python @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
