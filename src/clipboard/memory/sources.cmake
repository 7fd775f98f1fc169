# The in-process clipboard with scripted failures; its factory serves builds without a
# platform clipboard.
list(APPEND QUENLOR_CLIPBOARD_SOURCES memory/memorybackend.cpp)
set(QUENLOR_CLIPBOARD_FACTORY memory/factory.cpp)
