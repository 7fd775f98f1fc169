# textcapture fuzz targets: quenlor_fuzzer(fuzz_NAME source.cpp libs...)
quenlor_fuzzer(fuzz_textclean fuzz_textclean.cpp quenlor_textcapture)
