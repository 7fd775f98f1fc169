# clipboard benchmarks: listening on the Wayland clipboard (run under
# tests/clipboard/wayland_session.sh, see the program's header)
if(TARGET quenlor_wayland_glue)
  add_executable(bench_wayland_listen bench_wayland_listen.cpp)
  target_link_libraries(bench_wayland_listen PRIVATE quenlor_clipboard)
  set_target_properties(bench_wayland_listen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endif()
