# cfhtml and clipboard command tests
quenlor_cli_test(test_cli_clipboard_cfhtml cfhtml.sh)
quenlor_cli_test(test_cli_clipboard_x11 clipboard_x11.sh RESOURCE_LOCK x11clipboard)
