# cfhtml and clipboard command tests
quenlor_cli_test(test_cli_clipboard_cfhtml cfhtml.sh)
if(NOT WIN32) # the X11 clipboard; the Windows one is tested in tests/clipboard
  quenlor_cli_test(test_cli_clipboard_x11 clipboard_x11.sh RESOURCE_LOCK x11clipboard)
endif()
