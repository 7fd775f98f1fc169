# export: the three file forms, read back by a workbook reader and a headless browser.
quenlor_cli_test(test_cli_export export.sh)
set_property(TEST test_cli_export APPEND PROPERTY ENVIRONMENT
  "QUENLOR_TEMPLATE=${PROJECT_SOURCE_DIR}/images/Template.html")
