# The profile dialog's windows: the wizard and its pages, the key edits, the
# scan dialog, and their templates and strings; part of both modules.
target_sources(applet_objects PRIVATE
  dialog_strings.cpp
  dialog_templates.cpp
  dialog_text.cpp
  identify_page.cpp
  key_edit.cpp
  scan_dialog.cpp
  security_page.cpp
  wizard.cpp
  wizard_pages.cpp)

# The dialog itself with the fake renewal, for tests that drive it.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/dialog_tests.cmake)
  include(tests/dialog_tests.cmake)
endif()
