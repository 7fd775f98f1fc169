# markup, tooltip and status-line tests
quenlor_core_test(test_ui_markup SOURCES test_markup.cpp DEPS quenlor_ui)
if(QUENLOR_GUI)
  quenlor_gui_test(test_ui_tooltip SOURCES test_tooltip.cpp test_statusline.cpp DEPS quenlor_ui_widgets)
endif()
