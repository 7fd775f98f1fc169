# numeral tests
