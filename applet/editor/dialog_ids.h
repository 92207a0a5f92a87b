// The ids of the profile dialog, the About box, the wizard's pages and the
// scan dialog: templates and controls, in one table; their strings are in
// the applet's string table (string_ids.h).
#pragma once

#include "applet/string_ids.h"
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
// The Add/Edit/Delete ids and the page ids need to differ only within one dialog: IDC_DELETE and
// IDC_SECURITY are both 2112 but sit in different templates.
inline constexpr WORD IDC_ADD = 2139;
inline constexpr WORD IDC_EDIT = 2110;
inline constexpr WORD IDC_DELETE = 2112;
inline constexpr WORD IDC_PROFILE_TEXT = 2161;
inline constexpr WORD IDC_ABOUT_TEXT = 1005;
// The low four bits are clear (1600 is 0x640), which a system menu id needs because Windows uses
// those bits itself and the profile dialog masks them off before comparing.
inline constexpr WORD IDM_ABOUT = 1600;
// Zero-based place in the system menu; the About item goes in before the item that held it.
inline constexpr int kAboutMenuPosition = 2;

// Pages.
inline constexpr WORD IDC_NAME = 1105;
inline constexpr WORD IDC_NETWORK_TYPE = 2100;
inline constexpr WORD IDC_SELECT_TEXT = 2141;
inline constexpr WORD IDC_SSID = 2111;
inline constexpr WORD IDC_SCAN = 2142;
inline constexpr WORD IDC_CHANNEL_LABEL = 2136;
// Same number as IDC_RENEW; the Identify and TCP/IP pages are separate dialogs, so each lookup
// goes through its own page's window.
inline constexpr WORD IDC_CHANNEL = 2158;
inline constexpr WORD IDC_IDENTIFY_TEXT = 2129;
inline constexpr WORD IDC_SECURITY = 2112;
inline constexpr WORD IDC_ASCII = 2113;
inline constexpr WORD IDC_HEX = 2114;
// The key edits must stay consecutive: the templates and help tables reach keys 2 to 4 as IDC_KEY1
// + 1 to + 3, and the next number, 2120, is IDC_TRANSMIT.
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

// Limits.
inline constexpr int kNameChars = 31;
inline constexpr int kSsidChars = 32;
inline constexpr int kAsciiKeyChars = 13;
// Two hex digits make one byte, so 26 digits hold the same 13 bytes as the longest ASCII key.
inline constexpr int kHexKeyChars = 26;
inline constexpr int kScanNameChars = 33;
// A stored key shows as 35 asterisks.
inline constexpr const char* kKeyMask = "***********************************";

}  // namespace applet
