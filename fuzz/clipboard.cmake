# clipboard fuzz targets: quenlor_fuzzer(fuzz_NAME source.cpp libs...)
