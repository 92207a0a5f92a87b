# The certification dialog on a whole machine, with a screenshot of it when
# the view is built.
tarnet_test(cert_machine_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cert_machine_test.cpp
  LIBS tarnet_test_machine tarnet_monitor)
if(TARGET cert_machine_test)
  add_dependencies(cert_machine_test SMKIVNLS QLKIV51B QLKIV51 QUKIV51 QAKIV51)
  target_compile_definitions(cert_machine_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")
  if(TARGET tarnet_ui_qt)
    target_link_libraries(cert_machine_test PRIVATE tarnet_ui_qt)
    target_compile_definitions(cert_machine_test PRIVATE TARNET_CERT_SCREENSHOT
      TARNET_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  endif()
endif()
