# stage and conversion tests
