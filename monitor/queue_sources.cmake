# The link-test engine, its queue reader, and the access points' names.
target_sources(tarnet_monitor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ap_info_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ap_name_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ap_name_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_stat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/monitor_parts.cpp)
