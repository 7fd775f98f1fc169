# Export formats and auto-save (core), the export commands with their dialogs and status
# messages (widgets).
quenlor_core_test(test_link_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_export.cpp DEPS quenlor_linkcapture)
if(QUENLOR_GUI)
  quenlor_gui_test(test_link_exportactions SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_exportactions.cpp
    DEPS quenlor_linkcapture_widgets)
endif()
