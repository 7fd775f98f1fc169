# transform command tests
