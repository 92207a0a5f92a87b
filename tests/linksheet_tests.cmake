# The link test sheet on in-process machines with the real driver.
tarnet_test(monitor_link_sheet_machine_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_link_sheet_machine_test.cpp
  LIBS tarnet_test_machine tarnet_monitor)
if(TARGET monitor_link_sheet_machine_test)
  add_dependencies(monitor_link_sheet_machine_test SMKIVNLS QLKIV51B QLKIV51 QUKIV51 QAKIV51)
  target_compile_definitions(monitor_link_sheet_machine_test PRIVATE
    TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")
endif()

# The sheet as the user sees it, through the view offscreen.
if(TARGET tarnet_ui_qt)
  tarnet_test(monitor_link_sheet_screenshot_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_link_sheet_screenshot_test.cpp
    LIBS tarnet_test_machine tarnet_monitor tarnet_ui_qt_testing)
  if(TARGET monitor_link_sheet_screenshot_test)
    add_dependencies(monitor_link_sheet_screenshot_test SMKIVNLS QLKIV51B QLKIV51 QUKIV51 QAKIV51)
    target_compile_definitions(monitor_link_sheet_screenshot_test PRIVATE
      TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}" TARNET_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  endif()
endif()
