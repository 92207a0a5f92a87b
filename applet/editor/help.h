// The applet's help: the help file it names, the context of each dialog's
// help button, and the tables of control help.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/ui/types.h"

namespace applet {

// Help contexts of the dialogs' help buttons.
inline constexpr uint32_t kHelpProfileDialog = 113;
inline constexpr uint32_t kHelpSelectPage = 115;
inline constexpr uint32_t kHelpIdentifyPage = 106;
inline constexpr uint32_t kHelpSecurityPage = 112;
inline constexpr uint32_t kHelpPowerPage = 109;
inline constexpr uint32_t kHelpTcpIpPage = 119;
inline constexpr uint32_t kHelpNtAdapterPage = 111;

// A dialog's pairs {control id, context id}, ended by {0, 0}.
struct ContextHelpTable {
    uint32_t dialogId;
    std::span<const win32::DWORD> pairs;
};
// The table of a dialog or page (1200, 2009, 1201, 1203, 1204, 2013,
// 1207); an empty span for any other.
std::span<const win32::DWORD> contextHelpTable(uint32_t dialogId);
// The context id of a control of a dialog.
constexpr uint32_t controlHelpContext(uint32_t dialogId, uint32_t controlId) {
    return 0x80000000u + dialogId * 0x10000u + controlId;
}

// QNKIVNLS.HLP when the system folder holds it, else QNKIV.HLP.
std::string HelpFilePath();
void ShowHelp(win32::HWND window, uint32_t contextId);
void ShowContextHelp(win32::HWND controlWindow, std::span<const win32::DWORD> table);

}  // namespace applet
