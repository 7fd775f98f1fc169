# export command tests
