pictavo_benchmark(bench_make_icon DEPENDS icons util platform)
target_compile_definitions(bench_make_icon PRIVATE PICTAVO_CLI="$<TARGET_FILE:pictavo-cli>")
add_dependencies(bench_make_icon pictavo-cli)
