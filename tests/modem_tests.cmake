# The gateway modem with the monitor on a whole machine.
tarnet_test(monitor_modem_machine_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_modem_machine_test.cpp
  LIBS tarnet_test_machine tarnet_monitor)
if(TARGET monitor_modem_machine_test)
  add_dependencies(monitor_modem_machine_test SMKIVNLS QLKIV51B QLKIV51 QUKIV51 QAKIV51)
  target_compile_definitions(monitor_modem_machine_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")
endif()

# The modem socket on loopback against the simulated modem, in its own thread
# and served by a started machine.
tarnet_test(monitor_modem_loopback_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_modem_loopback_test.cpp
  LIBS cross_machine_testing tarnet_monitor tarnet_hb4100)
if(TARGET monitor_modem_loopback_test)
  add_dependencies(monitor_modem_loopback_test tarnet-machine QLKIV51B)
  target_compile_definitions(monitor_modem_loopback_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}")
endif()
