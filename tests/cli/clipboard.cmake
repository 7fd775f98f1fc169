# clipboard command tests
