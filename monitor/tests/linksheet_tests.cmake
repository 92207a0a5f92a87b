# The link test sheet on a scripted adapter, its tips and its graphs' geometry.
tarnet_test(monitor_link_sheet_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_sheet_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_seam.cpp
  LIBS tarnet_monitor tarnet_win32_testing)
if(TARGET monitor_link_sheet_test)
  add_dependencies(monitor_link_sheet_test SMKIVNLS)
  target_compile_definitions(monitor_link_sheet_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")
endif()
