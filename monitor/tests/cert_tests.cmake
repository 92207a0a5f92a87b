# The certification dialog against a scripted driver.
tarnet_test(monitor_cert_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cert_dlg_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_seam.cpp
  LIBS tarnet_monitor tarnet_win32_testing)
if(TARGET monitor_cert_test)
  add_dependencies(monitor_cert_test SMKIVNLS)
  target_compile_definitions(monitor_cert_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")
endif()
