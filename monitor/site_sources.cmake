# The site monitor: the program's scan table and its sheet.
target_sources(tarnet_monitor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scan_table.cpp)
