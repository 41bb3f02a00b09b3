pictavo_benchmark(bench_launchers DEPENDS icons peres util platform)
target_compile_definitions(bench_launchers PRIVATE PICTAVO_CLI="$<TARGET_FILE:pictavo-cli>"
                           PICTAVO_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
add_dependencies(bench_launchers pictavo-cli)
