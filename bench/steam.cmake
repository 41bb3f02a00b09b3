pictavo_benchmark(bench_steam DEPENDS peres icons util platform)
target_compile_definitions(bench_steam PRIVATE PICTAVO_CLI="$<TARGET_FILE:pictavo-cli>"
                           PICTAVO_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
add_dependencies(bench_steam pictavo-cli)
