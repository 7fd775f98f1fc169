# transform fuzz targets: quenlor_fuzzer(fuzz_NAME source.cpp libs...)
quenlor_fuzzer(fuzz_transform fuzz_transform.cpp quenlor_transform)
