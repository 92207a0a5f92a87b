tarnet_test(monitor_modem_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/modem_test.cpp
  LIBS tarnet_monitor tarnet_win32_testing)
