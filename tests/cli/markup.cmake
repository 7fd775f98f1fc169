# markup command tests
