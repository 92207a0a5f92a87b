tarnet_test(monitor_scan_table_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan_table_test.cpp
  LIBS tarnet_monitor)
