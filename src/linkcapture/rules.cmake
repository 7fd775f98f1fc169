# Rule manager and rule editor windows.
list(APPEND LINK_WIDGET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/screenmanager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screeneditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rulepreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rulefields.cpp)
