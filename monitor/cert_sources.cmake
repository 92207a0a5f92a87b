# The certification dialog and the radio commands it sends.
target_sources(tarnet_monitor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cert_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chip_command.cpp)
