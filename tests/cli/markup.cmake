# markup command tests
quenlor_cli_test(test_cli_markup markup.sh)
