# links command tests
quenlor_cli_test(test_cli_links links.sh)
