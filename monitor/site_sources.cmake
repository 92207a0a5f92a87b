# The site monitor: the program's scan table and its sheet.
target_sources(tarnet_monitor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scan_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_monitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/site_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/site_names_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/site_network_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/site_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/site_table_page.cpp)
