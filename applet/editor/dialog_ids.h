// The ids of the profile dialog, the About box, the wizard's pages and the
// scan dialog: templates, controls and strings, in one table.
#pragma once

#include "platform/ui/types.h"

namespace applet {

using win32::WORD;

// Templates.
inline constexpr WORD IDD_PROFILE = 1200;
inline constexpr WORD IDD_ABOUT = 1206;
inline constexpr WORD IDD_SELECT_PAGE = 2009;
inline constexpr WORD IDD_IDENTIFY_PAGE = 1201;
inline constexpr WORD IDD_SECURITY_PAGE = 1203;
inline constexpr WORD IDD_POWER_PAGE = 1204;
inline constexpr WORD IDD_TCPIP_PAGE = 2013;
inline constexpr WORD IDD_NT_ADAPTER_PAGE = 1207;
inline constexpr WORD IDD_SCAN = 2012;

// Dialog 1200 and the About box.
inline constexpr WORD IDC_PROFILE_COMBO = 2140;
inline constexpr WORD IDC_ADD = 2139;
inline constexpr WORD IDC_EDIT = 2110;
inline constexpr WORD IDC_DELETE = 2112;
inline constexpr WORD IDC_PROFILE_TEXT = 2161;
inline constexpr WORD IDC_ABOUT_TEXT = 1005;
inline constexpr WORD IDM_ABOUT = 1600;
inline constexpr int kAboutMenuPosition = 2;

// Pages.
inline constexpr WORD IDC_NAME = 1105;
inline constexpr WORD IDC_NETWORK_TYPE = 2100;
inline constexpr WORD IDC_SELECT_TEXT = 2141;
inline constexpr WORD IDC_SSID = 2111;
inline constexpr WORD IDC_SCAN = 2142;
inline constexpr WORD IDC_CHANNEL_LABEL = 2136;
inline constexpr WORD IDC_CHANNEL = 2158;
inline constexpr WORD IDC_IDENTIFY_TEXT = 2129;
inline constexpr WORD IDC_SECURITY = 2112;
inline constexpr WORD IDC_ASCII = 2113;
inline constexpr WORD IDC_HEX = 2114;
inline constexpr WORD IDC_KEY1 = 2116;  // to 2119
inline constexpr WORD IDC_KEY_LABEL1 = 2147;
inline constexpr WORD IDC_KEY_LABEL2 = 2150;
inline constexpr WORD IDC_KEY_LABEL3 = 2145;
inline constexpr WORD IDC_KEY_LABEL4 = 2146;
inline constexpr WORD IDC_KEY_LABEL = 2144;
inline constexpr WORD IDC_TRANSMIT_LABEL = 2148;
inline constexpr WORD IDC_TRANSMIT = 2120;
inline constexpr WORD IDC_SECURITY_TEXT = 2143;
inline constexpr WORD IDC_POWER_OFF = 2121;
inline constexpr WORD IDC_POWER_ON = 2122;
inline constexpr WORD IDC_POWER_TEXT = 2159;
inline constexpr WORD IDC_RENEW = 2158;
inline constexpr WORD IDC_TCPIP_TEXT = 2162;
inline constexpr WORD IDC_IO_BASE = 2127;
inline constexpr WORD IDC_INTERRUPT = 2128;
inline constexpr WORD IDC_NT_TEXT = 2131;
inline constexpr WORD IDC_SCAN_LIST = 2156;

// Strings.
inline constexpr WORD IDS_PAGE_TITLE = 1319;
inline constexpr WORD IDS_WIZARD_CAPTION = 1320;
inline constexpr WORD IDS_REMOVE_PROFILE = 1335;
inline constexpr WORD IDS_REMOVE_CAPTION = 1336;
inline constexpr WORD IDS_PROFILES_FULL = 1337;
inline constexpr WORD IDS_PROFILE_ERROR = 1338;
inline constexpr WORD IDS_NAME_MISSING = 1310;
inline constexpr WORD IDS_TRANSMIT_KEY_EMPTY = 1311;
inline constexpr WORD IDS_NO_KEY = 1313;
inline constexpr WORD IDS_ASCII_KEY_LENGTH = 1316;
inline constexpr WORD IDS_HEX_KEY_LENGTH = 1318;
inline constexpr WORD IDS_NETWORK_NAME_MISSING = 1322;
inline constexpr WORD IDS_ANY_IN_PEER_GROUP = 1334;
inline constexpr WORD IDS_SECURITY_ERROR = 2247;
inline constexpr WORD IDS_IDENTIFY_ERROR = 2249;
inline constexpr WORD IDS_SELECT_ERROR = 2250;
inline constexpr WORD IDS_KEY_NAME1 = 1414;      // to 1417
inline constexpr WORD IDS_NETWORK_TYPE0 = 1449;  // + type, to 1455
inline constexpr WORD IDS_INTERRUPT0 = 1440;     // to 1448
inline constexpr WORD IDS_IO_BASE0 = 1500;       // to 1547
inline constexpr WORD IDS_IDENTIFY_GATEWAY = 1461;
inline constexpr WORD IDS_IDENTIFY_ACCESS_POINT = 1462;
inline constexpr WORD IDS_IDENTIFY_PEER_GROUP = 1463;
inline constexpr WORD IDS_POWER_TEXT = 1464;
inline constexpr WORD IDS_NT_TEXT = 1465;
inline constexpr WORD IDS_IDENTIFY_BASE_STATION = 1466;
inline constexpr WORD IDS_PROFILE_TEXT = 1468;
inline constexpr WORD IDS_SELECT_TEXT = 1469;
inline constexpr WORD IDS_TCPIP_TEXT = 1470;

// Limits.
inline constexpr int kNameChars = 31;
inline constexpr int kSsidChars = 32;
inline constexpr int kAsciiKeyChars = 13;
inline constexpr int kHexKeyChars = 26;
inline constexpr int kScanNameChars = 33;
inline constexpr const char* kKeyMask = "***********************************";  // 35

}  // namespace applet
