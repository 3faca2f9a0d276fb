# The workbook tools' tests write and read back workbooks with the openpyxl helpers of the
# table editing tests.
target_include_directories(test_library PRIVATE ${CMAKE_SOURCE_DIR}/tests/workbook)
