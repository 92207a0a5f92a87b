tarnet_test(monitor_scan_table_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan_table_test.cpp
  LIBS tarnet_monitor)
tarnet_test(monitor_site_sheet_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/site_sheet_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_seam.cpp
  LIBS tarnet_monitor tarnet_win32_testing)
if(TARGET monitor_site_sheet_test)
  add_dependencies(monitor_site_sheet_test SMKIVNLS)
  target_compile_definitions(monitor_site_sheet_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")
endif()
