# The Wayland clipboard through data-control; its factory prefers it to X11. The protocol
# glue is generated from the descriptions in protocols/ (the test clients use it too).
set(glue ${CMAKE_CURRENT_BINARY_DIR}/waylandprotocols)
file(MAKE_DIRECTORY ${glue})
set(glueFiles)
foreach(protocol ext-data-control-v1 wlr-data-control-unstable-v1)
  set(xml ${CMAKE_CURRENT_SOURCE_DIR}/wayland/protocols/${protocol}.xml)
  add_custom_command(OUTPUT ${glue}/${protocol}-client.h ${glue}/${protocol}-protocol.c
    COMMAND ${WAYLAND_SCANNER} -s client-header ${xml} ${glue}/${protocol}-client.h
    COMMAND ${WAYLAND_SCANNER} -s private-code ${xml} ${glue}/${protocol}-protocol.c
    DEPENDS ${xml} VERBATIM)
  list(APPEND glueFiles ${glue}/${protocol}-client.h ${glue}/${protocol}-protocol.c)
endforeach()
add_library(quenlor_wayland_glue STATIC ${glueFiles})
target_include_directories(quenlor_wayland_glue SYSTEM PUBLIC ${glue})
target_link_libraries(quenlor_wayland_glue PUBLIC PkgConfig::WAYLAND)
list(APPEND QUENLOR_CLIPBOARD_SOURCES wayland/waylandclient.cpp wayland/waylandbackend.cpp)
list(APPEND QUENLOR_CLIPBOARD_LIBS quenlor_wayland_glue)
set(QUENLOR_CLIPBOARD_FACTORY wayland/factory.cpp)
