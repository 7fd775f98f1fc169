# The X11 clipboard through xcb: the per-thread reader, the selection-owner thread and
# the backend over both. Alone (no Wayland backend in the build) its factory is used.
list(APPEND QUENLOR_CLIPBOARD_SOURCES x11/x11reader.cpp x11/x11owner.cpp x11/x11backend.cpp)
list(APPEND QUENLOR_CLIPBOARD_LIBS PkgConfig::XCB)
set(QUENLOR_CLIPBOARD_FACTORY x11/factory.cpp)
