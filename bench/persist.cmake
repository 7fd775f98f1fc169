# Start-up and close of the whole program (bench/lifecycle.sh drives the real executable;
# xclose sends the window manager's close request) and the link table's repaint.
if(QUENLOR_GUI AND TARGET PkgConfig::XCB)
  add_executable(xclose ${CMAKE_CURRENT_LIST_DIR}/xclose.cpp)
  target_link_libraries(xclose PRIVATE PkgConfig::XCB)
  set_target_properties(xclose PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endif()
if(QUENLOR_GUI)
  quenlor_bench(bench_linktable SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_linktable.cpp DEPS quenlor_shell_widgets Qt6::Widgets)
endif()
if(QUENLOR_GUI)
  quenlor_bench(bench_window_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_window_capture.cpp
                DEPS quenlor_shell_widgets Qt6::Widgets)
  target_compile_definitions(bench_window_capture PRIVATE QUENLOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
