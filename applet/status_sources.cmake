# The applet's status objects: the model, the dispatcher and poll timer, the
# adapter device, the providers and the scan list; part of both modules.
target_sources(applet_objects PRIVATE
  status_object.cpp
  status_dispatcher.cpp
  status_poll_timer.cpp
  status_link.cpp
  status_device.cpp
  status_adapter_provider.cpp
  status_connection_provider.cpp
  scan_list.cpp
  scan_provider.cpp
  ip_renew_worker.cpp
  ip_renew_dialog.cpp
  ip_renew_run.cpp)
target_link_libraries(applet_objects PUBLIC tarnet_iphelper)

tarnet_test(applet_status_test
  SOURCES
    tests/fake_requests.cpp
    tests/status_dispatcher_test.cpp
    tests/status_poll_timer_test.cpp
    tests/status_device_test.cpp
    tests/status_providers_test.cpp
    tests/ip_renew_worker_test.cpp
  LIBS tarnet_applet_v2 tarnet_ui_testing tarnet_win32_testing)
