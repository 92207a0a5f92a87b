// Every string id of the applet, in one table: its message boxes, the
// profile editor's texts and the renewal's progress texts. The applet's own
// string table and a language library carry the texts under these ids.
#pragma once

#include "platform/ui/types.h"

namespace applet {

// Message boxes of the entries and their captions.
inline constexpr win32::UINT IDS_WRONG_DRIVER_VERSION = 1329;
inline constexpr win32::UINT IDS_ERROR_CAPTION = 2252;
inline constexpr win32::UINT IDS_CARD_NOT_REACHED = 1332;
inline constexpr win32::UINT IDS_CARD_ERROR_CAPTION = 2255;
inline constexpr win32::UINT IDS_NO_PRIVILEGE = 2256;
inline constexpr win32::UINT IDS_ACCESS_ERROR_CAPTION = 2257;
inline constexpr win32::UINT IDS_RESTART_NOW = 1312;
inline constexpr win32::UINT IDS_RESTART_NEEDED = 1317;
inline constexpr win32::UINT IDS_RESTART_CAPTION = 2253;

// The profile dialog, the wizard's pages and the scan dialog.
inline constexpr win32::UINT IDS_PAGE_TITLE = 1319;
inline constexpr win32::UINT IDS_WIZARD_CAPTION = 1320;
inline constexpr win32::UINT IDS_REMOVE_PROFILE = 1335;
inline constexpr win32::UINT IDS_REMOVE_CAPTION = 1336;
inline constexpr win32::UINT IDS_PROFILES_FULL = 1337;
inline constexpr win32::UINT IDS_PROFILE_ERROR = 1338;
inline constexpr win32::UINT IDS_NAME_MISSING = 1310;
inline constexpr win32::UINT IDS_TRANSMIT_KEY_EMPTY = 1311;
inline constexpr win32::UINT IDS_NO_KEY = 1313;
inline constexpr win32::UINT IDS_ASCII_KEY_LENGTH = 1316;
inline constexpr win32::UINT IDS_HEX_KEY_LENGTH = 1318;
inline constexpr win32::UINT IDS_NETWORK_NAME_MISSING = 1322;
inline constexpr win32::UINT IDS_ANY_IN_PEER_GROUP = 1334;
inline constexpr win32::UINT IDS_SECURITY_ERROR = 2247;
inline constexpr win32::UINT IDS_IDENTIFY_ERROR = 2249;
inline constexpr win32::UINT IDS_SELECT_ERROR = 2250;
inline constexpr win32::UINT IDS_KEY_NAME1 = 1414;      // to 1417
inline constexpr win32::UINT IDS_NETWORK_TYPE0 = 1449;  // + type, to 1455
inline constexpr win32::UINT IDS_INTERRUPT0 = 1440;     // to 1448
inline constexpr win32::UINT IDS_IO_BASE0 = 1500;       // to 1547
inline constexpr win32::UINT IDS_IDENTIFY_GATEWAY = 1461;
inline constexpr win32::UINT IDS_IDENTIFY_ACCESS_POINT = 1462;
inline constexpr win32::UINT IDS_IDENTIFY_PEER_GROUP = 1463;
inline constexpr win32::UINT IDS_POWER_TEXT = 1464;
inline constexpr win32::UINT IDS_NT_TEXT = 1465;
inline constexpr win32::UINT IDS_IDENTIFY_BASE_STATION = 1466;
inline constexpr win32::UINT IDS_PROFILE_TEXT = 1468;
inline constexpr win32::UINT IDS_SELECT_TEXT = 1469;
inline constexpr win32::UINT IDS_TCPIP_TEXT = 1470;

// The renewal's progress dialog.
inline constexpr win32::UINT IDS_RENEW_WAITING = 1340;
inline constexpr win32::UINT IDS_RENEW_FAILED = 1341;
inline constexpr win32::UINT IDS_RENEW_NO_CONNECTION = 1342;
inline constexpr win32::UINT IDS_RENEW_UPDATING = 1343;
inline constexpr win32::UINT IDS_RENEW_ADAPTER = 1306;

}  // namespace applet
