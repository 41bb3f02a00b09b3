pictavo_fuzzer(fuzz_appinfo DEPENDS steam util platform)
pictavo_fuzzer(fuzz_shortcuts DEPENDS steam util platform)
