pictavo_benchmark(bench_stored_pictures DEPENDS icons peres util platform)
target_compile_definitions(bench_stored_pictures PRIVATE PICTAVO_CLI="$<TARGET_FILE:pictavo-cli>")
add_dependencies(bench_stored_pictures pictavo-cli)
