# The end-to-end test over every sheet type converts its documents with LibreOffice and reads
# the PDFs with poppler-qt6: the shared oracle helpers of the .docx layer's tests.
include(${CMAKE_SOURCE_DIR}/tests/platform/docx_oracles.cmake)

# The window-fit test asks the X server itself where a window stands (Qt's own reckoning lags
# while a window manager frames a window): with the X client library where it is installed.
pkg_check_modules(TOLVEX_TEST_XCB IMPORTED_TARGET xcb)
if(TOLVEX_TEST_XCB_FOUND)
  target_link_libraries(test_${name} PRIVATE PkgConfig::TOLVEX_TEST_XCB)
  target_compile_definitions(test_${name} PRIVATE TOLVEX_TEST_XCB)
endif()

# The window-fit test once more under a window manager that draws frames (openbox on Xvfb), where a
# title bar placed above the screen shows (the offscreen platform draws no frames): on a 1366x768
# laptop's free area at 125 %, and on a 1024x768 screen at 150 %, less a 60-pixel task bar (683x472
# points).
find_program(TOLVEX_XVFB_RUN xvfb-run)
find_program(TOLVEX_OPENBOX openbox)
if(TOLVEX_XVFB_RUN AND TOLVEX_OPENBOX)
  add_test(NAME ScreenFit.UnderAWindowManager
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/under_window_manager.sh $<TARGET_FILE:test_assembly_ui>
            --gtest_filter=ScreenFit.EveryWindowStandsWithinALaptopScreenAt125Percent)
  add_test(NAME ScreenFit.UnderAWindowManagerOnA1024x768ScreenAt150Percent
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/under_window_manager.sh $<TARGET_FILE:test_assembly_ui>
            --gtest_filter=ScreenFit.EveryWindowStandsWithinA1024x768ScreenAt150Percent)
  set_tests_properties(ScreenFit.UnderAWindowManager ScreenFit.UnderAWindowManagerOnA1024x768ScreenAt150Percent
    PROPERTIES TIMEOUT 300 LABELS window)
  set_tests_properties(ScreenFit.UnderAWindowManagerOnA1024x768ScreenAt150Percent
    PROPERTIES ENVIRONMENT "TOLVEX_WM_SCREEN=1024x708;TOLVEX_WM_SCALE=1.5")
else()
  message(STATUS "xvfb-run or openbox missing: the window-fit test runs offscreen only")
endif()
