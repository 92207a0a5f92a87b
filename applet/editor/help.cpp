#include "applet/editor/help.h"

#include <array>

#include "applet/texts.h"
#include "platform/ui/shell.h"
#include "platform/win32/find_files.h"
#include "platform/win32/modules.h"

namespace applet {

namespace {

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

constexpr auto kProfileDialog = helpPairs<1200, 2110, 2139, 2112, 2140, 2161>();
constexpr auto kPage2009 = helpPairs<2009, 1105, 2100>();
constexpr auto kPage1201 = helpPairs<1201, 2129, 2111>();
constexpr auto kPage1203 = helpPairs<1203, 2120, 2116, 2117, 2118, 2119, 2113, 2114>();
constexpr auto kPage1204 = helpPairs<1204, 2121, 2122>();
constexpr auto kPage2013 = helpPairs<2013, 2158>();
constexpr auto kPage1207 = helpPairs<1207, 2131, 2128, 2127>();

const ContextHelpTable kTables[] = {
    {1200, kProfileDialog}, {2009, kPage2009}, {1201, kPage1201}, {1203, kPage1203},
    {1204, kPage1204},      {2013, kPage2013}, {1207, kPage1207},
};

std::string findHelpFile() {
    // "QNKIV" and "NLS.HLP": the language's help beside the system's files.
    const std::string languageHelp = std::string(kHelpFile).substr(0, 5) + kLanguageHelpSuffix;
    char folder[260] = {};
    const win32::DWORD n = win32::GetSystemDirectory(folder, sizeof folder);
    if (n == 0 || n >= sizeof folder) return kHelpFile;
    const std::string path = std::string(folder) + "\\" + languageHelp;
    win32::WIN32_FIND_DATAA found{};
    const win32::HANDLE search = win32::FindFirstFile(path.c_str(), &found);
    if (search == win32::INVALID_HANDLE_VALUE) return kHelpFile;
    win32::FindClose(search);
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

void ShowContextHelp(win32::HWND controlWindow, std::span<const win32::DWORD> table) {
    win32::WinHelp(controlWindow, HelpFilePath().c_str(), win32::HELP_WM_HELP,
                   reinterpret_cast<win32::UINT_PTR>(table.data()));
}

}  // namespace applet
