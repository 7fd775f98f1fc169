# links command tests
