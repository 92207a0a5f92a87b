# The link test sheet and its pages.
target_sources(tarnet_monitor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/history_plot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_res.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_sel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_sheet_part.cpp)
