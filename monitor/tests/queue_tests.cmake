tarnet_test(monitor_link_test_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_test_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_seam.cpp
  LIBS tarnet_monitor tarnet_win32_testing)
add_dependencies(monitor_link_test_test SMKIVNLS)
target_compile_definitions(monitor_link_test_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")

if(TARGET tarnet_ui_qt)
  tarnet_test(monitor_version_dialog_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_dialog_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_seam.cpp
    LIBS tarnet_monitor tarnet_ui_qt tarnet_win32_testing)
  add_dependencies(monitor_version_dialog_test SMKIVNLS)
  target_compile_definitions(monitor_version_dialog_test PRIVATE
    TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}" TARNET_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
endif()
