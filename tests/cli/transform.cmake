# transform command tests
quenlor_cli_test(test_cli_transform transform.sh)
