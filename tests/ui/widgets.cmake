# markup, tooltip and status-line tests
