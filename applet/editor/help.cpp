/*
 * Finds the applet's help file and opens WinHelp on it, either at one context for a dialog's help
 * button or as a popup for one control. The control tables are built at compile time as pairs of
 * control id and context id. contextHelpTable picks the table of a dialog, and a WM_HELP handler
 * passes that span on to ShowContextHelp.
 */
#include "applet/editor/help.h"

#include <array>

#include "applet/editor/dialog_ids.h"
#include "applet/texts.h"
#include "platform/ui/shell.h"
#include "platform/win32/find_files.h"
#include "platform/win32/modules.h"

namespace applet {

namespace {

// Two DWORDs for each control plus two zeros left at the end, which WinHelp takes as the end of
// the table; five controls give 12. For IDC_EDIT in dialog 1200 the context is 0x80000000 +
// 0x4B00000 + 0x83E = 0x84B0083E.
template <uint32_t Dialog, uint32_t... Controls>
constexpr std::array<win32::DWORD, 2 * sizeof...(Controls) + 2> helpPairs() {
    std::array<win32::DWORD, 2 * sizeof...(Controls) + 2> t{};
    size_t i = 0;
    for (uint32_t c : {Controls...}) {
        t[i++] = c;
        t[i++] = controlHelpContext(Dialog, c);
    }
    return t;
}

constexpr auto kProfileDialog =
    helpPairs<IDD_PROFILE, IDC_EDIT, IDC_ADD, IDC_DELETE, IDC_PROFILE_COMBO, IDC_PROFILE_TEXT>();
constexpr auto kSelectPage = helpPairs<IDD_SELECT_PAGE, IDC_NAME, IDC_NETWORK_TYPE>();
constexpr auto kIdentifyPage = helpPairs<IDD_IDENTIFY_PAGE, IDC_IDENTIFY_TEXT, IDC_SSID>();
constexpr auto kSecurityPage = helpPairs<IDD_SECURITY_PAGE, IDC_TRANSMIT, IDC_KEY1, IDC_KEY1 + 1,
                                         IDC_KEY1 + 2, IDC_KEY1 + 3, IDC_ASCII, IDC_HEX>();
constexpr auto kPowerPage = helpPairs<IDD_POWER_PAGE, IDC_POWER_OFF, IDC_POWER_ON>();
constexpr auto kTcpIpPage = helpPairs<IDD_TCPIP_PAGE, IDC_RENEW>();
constexpr auto kNtAdapterPage =
    helpPairs<IDD_NT_ADAPTER_PAGE, IDC_NT_TEXT, IDC_INTERRUPT, IDC_IO_BASE>();

const ContextHelpTable kTables[] = {
    {IDD_PROFILE, kProfileDialog},         {IDD_SELECT_PAGE, kSelectPage},
    {IDD_IDENTIFY_PAGE, kIdentifyPage},    {IDD_SECURITY_PAGE, kSecurityPage},
    {IDD_POWER_PAGE, kPowerPage},          {IDD_TCPIP_PAGE, kTcpIpPage},
    {IDD_NT_ADAPTER_PAGE, kNtAdapterPage},
};

std::string findHelpFile() {
    // "QNKIV" and "NLS.HLP": the language's help beside the system's files.
    const std::string languageHelp = std::string(kHelpFile).substr(0, 5) + kLanguageHelpSuffix;
    char folder[260] = {};
    const win32::DWORD n = win32::GetSystemDirectory(folder, sizeof folder);
    // Zero means failure, and a value of the buffer's size or more means the path did not fit, so
    // the folder can't be used.
    if (n == 0 || n >= sizeof folder) return kHelpFile;
    const std::string path = std::string(folder) + "\\" + languageHelp;
    win32::WIN32_FIND_DATAA found{};
    const win32::HANDLE search = win32::FindFirstFile(path.c_str(), &found);
    if (search == win32::INVALID_HANDLE_VALUE) return kHelpFile;
    win32::FindClose(search);
    // The search only proves that the file exists; the bare name is returned, without the folder.
    return languageHelp;
}

}  // namespace

std::span<const win32::DWORD> contextHelpTable(uint32_t dialogId) {
    for (const ContextHelpTable& t : kTables)
        if (t.dialogId == dialogId) return t.pairs;
    return {};
}

std::string HelpFilePath() {
    return findHelpFile();
}

void ShowHelp(win32::HWND window, uint32_t contextId) {
    win32::WinHelp(window, HelpFilePath().c_str(), win32::HELP_CONTEXT, contextId);
}

// WinHelp gets only the table's address, not its length, so the span has to end in the zero pair.
void ShowContextHelp(win32::HWND controlWindow, std::span<const win32::DWORD> table) {
    win32::WinHelp(controlWindow, HelpFilePath().c_str(), win32::HELP_WM_HELP,
                   reinterpret_cast<win32::UINT_PTR>(table.data()));
}

}  // namespace applet
