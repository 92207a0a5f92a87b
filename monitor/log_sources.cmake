# The tool sheets' log: its settings and page, the message and comment
# dialogs, the log file with its field writers, and the link test's log.
target_sources(tarnet_monitor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/log_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_info_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_link_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_message_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reg_dword.cpp)
