# clipboard benchmarks: the X11 listener against other clients on the display (run under
# xvfb-run; bench/window_burst.sh runs the same bursts against the whole window), and
# listening on the Wayland clipboard (run under tests/clipboard/wayland_session.sh, see
# the program's header).
if(TARGET PkgConfig::XCB AND NOT WIN32)
  add_executable(bench_clipboard_owner ${PROJECT_SOURCE_DIR}/tests/clipboard/x11_offer.cpp)
  target_link_libraries(bench_clipboard_owner PRIVATE quenlor_clipboard)
  set_target_properties(bench_clipboard_owner PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  quenlor_bench(bench_clipboard SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_clipboard.cpp DEPS quenlor_clipboard)
  target_compile_definitions(bench_clipboard PRIVATE QUENLOR_X11_OWNER="$<TARGET_FILE:bench_clipboard_owner>")
endif()
if(TARGET quenlor_wayland_glue)
  add_executable(bench_wayland_listen bench_wayland_listen.cpp)
  target_link_libraries(bench_wayland_listen PRIVATE quenlor_clipboard)
  set_target_properties(bench_wayland_listen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endif()
