# Tooltip and status-line tests.
if(QUENLOR_GUI)
  quenlor_gui_test(test_ui_tooltip SOURCES test_tooltip.cpp test_statusline.cpp DEPS quenlor_ui_widgets)
endif()
