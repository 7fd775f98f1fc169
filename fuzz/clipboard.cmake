# clipboard fuzz targets: quenlor_fuzzer(fuzz_NAME source.cpp libs...)
quenlor_fuzzer(fuzz_cfhtml fuzz_cfhtml.cpp quenlor_clipboard)
