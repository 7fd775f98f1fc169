# text command tests
quenlor_cli_test(test_cli_text text.sh)
