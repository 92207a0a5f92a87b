# The site monitor on a whole machine.
tarnet_test(site_monitor_machine_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/site_monitor_machine_test.cpp
  LIBS tarnet_test_machine tarnet_monitor)
if(TARGET site_monitor_machine_test)
  add_dependencies(site_monitor_machine_test SMKIVNLS QLKIV51B QLKIV51 QUKIV51 QAKIV51)
  target_compile_definitions(site_monitor_machine_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")
endif()
if(TARGET tarnet_ui_qt)
  tarnet_test(site_monitor_screenshot_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/site_monitor_screenshot_test.cpp
    LIBS tarnet_test_machine tarnet_monitor tarnet_ui_qt_testing)
  add_dependencies(site_monitor_screenshot_test SMKIVNLS QLKIV51B QLKIV51 QUKIV51 QAKIV51)
  target_compile_definitions(site_monitor_screenshot_test PRIVATE
    TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}" TARNET_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
endif()
