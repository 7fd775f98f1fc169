# Extraction engine, table algorithms, link tab and link table.
list(APPEND LINK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/linktext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linksearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linkends.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keywords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/searchedtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/facts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pairing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wholetext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pieces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capturemessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tablealgo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ruledb.cpp)
list(APPEND LINK_WIDGET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/linktable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rulepanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linkpanel.cpp)
