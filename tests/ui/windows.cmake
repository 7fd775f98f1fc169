# notice and About window tests
