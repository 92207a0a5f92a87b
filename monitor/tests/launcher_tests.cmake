# The applet launcher, the profile menu and the radio against fixture
# applets, one module per kind, in a folder of their own.
foreach(kind FULL REFUSE INCOMPATIBLE NO_ADAPTER ODD NO_EXPORT)
  string(TOLOWER "fixture_applet_${kind}" fixture)
  add_library(${fixture} MODULE fixture_applet.cpp)
  target_include_directories(${fixture} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${fixture} PRIVATE tarnet_ui tarnet_win32)
  target_compile_definitions(${fixture} PRIVATE FIXTURE_${kind})
  set_target_properties(${fixture} PROPERTIES PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/applets CXX_VISIBILITY_PRESET hidden)
  list(APPEND fixture_applets ${fixture})
endforeach()

tarnet_test(monitor_launcher_test
  SOURCES launcher_test.cpp fake_seam.cpp
  LIBS tarnet_monitor tarnet_win32_testing)
if(TARGET monitor_launcher_test)
  add_dependencies(monitor_launcher_test SMKIVNLS ${fixture_applets})
  target_compile_definitions(monitor_launcher_test PRIVATE TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}"
    FIXTURE_APPLET_DIR="${CMAKE_BINARY_DIR}/tests/applets")
endif()

if(TARGET tarnet_ui_qt)
  tarnet_test(monitor_status_window_test
    SOURCES status_window_test.cpp fake_seam.cpp
    LIBS tarnet_monitor tarnet_ui_qt_testing tarnet_win32_testing)
  add_dependencies(monitor_status_window_test SMKIVNLS ${fixture_applets})
  target_compile_definitions(monitor_status_window_test PRIVATE
    TARNET_TEST_BIN_DIR="${TARNET_BIN_DIR}" FIXTURE_APPLET_DIR="${CMAKE_BINARY_DIR}/tests/applets"
    TARNET_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
endif()
