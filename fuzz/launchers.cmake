pictavo_fuzzer(fuzz_shell_link DEPENDS launchers util platform)
