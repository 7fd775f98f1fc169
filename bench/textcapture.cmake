# textcapture benchmarks
