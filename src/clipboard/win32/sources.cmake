# The Windows clipboard through the Win32 API.
list(APPEND QUENLOR_CLIPBOARD_SOURCES win32/win32backend.cpp)
list(APPEND QUENLOR_CLIPBOARD_LIBS user32 kernel32)
set(QUENLOR_CLIPBOARD_FACTORY win32/factory.cpp)
