# Export of links and auto-save.
list(APPEND LINK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/export.cpp)
list(APPEND LINK_WIDGET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/exportactions.cpp)
