# The applet launcher, the profile menu and the radio, the XP page and
# service, the startup shortcut, and the class that hands the core's hooks
# to them.
target_sources(tarnet_monitor PRIVATE
  launcher.cpp
  monitor_parts.cpp
  profile_menu.cpp
  radio.cpp
  startup_shortcut.cpp
  status_anim.cpp
  status_dlg.cpp
  version_dlg.cpp
  wireless_page.cpp
  zero_config.cpp)
target_link_libraries(tarnet_monitor PUBLIC tarnet_iphelper)
