# The tool sheets' base, and the card check with its report.
target_sources(tarnet_monitor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/diag_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diag_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diag_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_sheet.cpp)
