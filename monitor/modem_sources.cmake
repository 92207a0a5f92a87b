# The gateway modem: its datagrams, the list of modems, the socket, and the
# main window's control with the modem's tray icon.
target_sources(tarnet_monitor PRIVATE
  modem_control.cpp
  modem_list.cpp
  modem_protocol.cpp
  modem_socket.cpp)
