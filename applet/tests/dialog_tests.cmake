# The real profile dialog in a test program, with the fake renewal; built
# into the program itself, which the archives' order could not reach.
add_library(applet_dialog_testing STATIC
  tests/applet_fixture.cpp
  tests/fake_seams.cpp
  tests/recording_requests.cpp)
target_link_libraries(applet_dialog_testing PUBLIC tarnet_applet_v2 access_testing
  tarnet_win32_testing GTest::gtest)
target_sources(applet_dialog_testing INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/profile_dialog.cpp)

tarnet_test(applet_dialog_test
  SOURCES
    tests/profile_dialog_test.cpp
  LIBS applet_dialog_testing tarnet_ui_testing)

if(TARGET tarnet_ui_qt)
  tarnet_test(applet_dialog_screenshot_test
    SOURCES tests/dialog_screenshot_test.cpp
    LIBS applet_dialog_testing tarnet_ui_qt_testing)
  target_compile_definitions(applet_dialog_screenshot_test PRIVATE
    TARNET_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
endif()
