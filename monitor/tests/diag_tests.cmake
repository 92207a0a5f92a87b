# The tool sheets' base and the card check on a scripted request seam.
tarnet_test(monitor_tool_sheet_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_sheet_test.cpp ${CMAKE_CURRENT_LIST_DIR}/diag_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_seam.cpp
  LIBS tarnet_monitor tarnet_win32_testing)
add_dependencies(monitor_tool_sheet_test SMKIVNLS)
target_compile_definitions(monitor_tool_sheet_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")

tarnet_test(monitor_diag_report_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/diag_report_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_seam.cpp
  LIBS tarnet_monitor tarnet_win32_testing)
add_dependencies(monitor_diag_report_test SMKIVNLS)
target_compile_definitions(monitor_diag_report_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")
