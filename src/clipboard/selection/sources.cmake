# What the X11 and the Wayland backend share: the Windows-shaped operations over a list
# of named types, and the waits for another program.
list(APPEND QUENLOR_CLIPBOARD_SOURCES selection/selectionbackend.cpp)
