# text command tests
