# linkcapture fuzz targets: quenlor_fuzzer(fuzz_NAME source.cpp libs...)
quenlor_fuzzer(fuzz_linkengine fuzz_linkengine.cpp quenlor_linkcapture)
