# The tool sheets' log: the link test's log against golden files, and the
# log page with its dialogs driven by a scripted user.
tarnet_test(monitor_log_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/log_link_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_seam.cpp
  LIBS tarnet_monitor tarnet_win32_testing)
if(TARGET monitor_log_test)
  add_dependencies(monitor_log_test SMKIVNLS)
  target_compile_definitions(monitor_log_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}"
    TARNET_LOG_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden")
endif()

if(TARGET tarnet_ui_qt)
  tarnet_test(monitor_log_page_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/log_page_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_seam.cpp
    LIBS tarnet_monitor tarnet_ui_qt tarnet_win32_testing)
  add_dependencies(monitor_log_page_test SMKIVNLS)
  target_compile_definitions(monitor_log_page_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}"
    TARNET_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
endif()
