# Extraction engine, table algorithms, link tab and link table.
list(APPEND LINK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linksearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linktext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tablealgo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ruledb.cpp)
list(APPEND LINK_WIDGET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/linktable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rulepanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linkpanel.cpp)
