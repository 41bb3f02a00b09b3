pictavo_fuzzer(fuzz_icns_reader DEPENDS icons util platform)
