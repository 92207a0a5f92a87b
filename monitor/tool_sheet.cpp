/*
 * Gives the tool sheets their common look and a few services their pages share. A sheet takes its
 * caption by number from the host and asks for a Help button; once the platform has built the
 * dialog, onInitDialog makes it taller, lowers the tabs and rearranges the buttons. Pages are not
 * moved there: each calls PlaceToolPage when it becomes active. The free functions at the end take
 * the host for texts, the program's name and the main window, and keep no state of their own.
 */
#include "monitor/tool_sheet.h"

#include <algorithm>
#include <array>

#include "monitor/main_window.h"
#include "monitor/texts.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/user32.h"

namespace monitor {

namespace {

// Added to the frame and to each button's top alike, so the row keeps its distance from the bottom
// edge.
constexpr int kExtraHeight = 35;
constexpr int kTabX = 6, kTabY = 41;
constexpr int kHelpButton = 9;
constexpr unsigned kOkText = 2568, kCancelText = 2578, kHelpText = 2579, kApplyText = 2589;

// With SWP_NOSIZE the zero width and height that moveTo passes are ignored.
constexpr win32::UINT kMoveOnly = win32::SWP_NOSIZE | win32::SWP_NOZORDER | win32::SWP_NOACTIVATE;

// A child's rectangle in its parent's client coordinates.
win32::RECT childRect(win32::HWND parent, win32::HWND child) {
    win32::RECT r{};
    win32::GetWindowRect(child, &r);
    win32::POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    win32::ScreenToClient(parent, &topLeft);
    win32::ScreenToClient(parent, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void moveTo(win32::HWND w, int x, int y) {
    win32::SetWindowPos(w, nullptr, x, y, 0, 0, kMoveOnly);
}

}  // namespace

// The caption string is a temporary that lives only until the base constructor returns.
CStelSheet::CStelSheet(const MonitorHost& host, unsigned captionId, win32::HWND parent,
                       int firstPage)
    : ui::PropertySheet(host.Text(captionId).c_str(), parent, firstPage), texts_(host) {
    addHeaderFlags(win32::PSH_HASHELP);
}

win32::BOOL CStelSheet::onInitDialog() {
    // The base comes first, because the item lookups below need the controls to exist.
    const win32::BOOL result = ui::PropertySheet::onInitDialog();

    win32::RECT frame{};
    win32::GetWindowRect(hwnd_, &frame);
    win32::SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left,
                        frame.bottom - frame.top + kExtraHeight,
                        win32::SWP_NOMOVE | win32::SWP_NOZORDER | win32::SWP_NOACTIVATE);
    // Centred only after the resize; done before it, the taller sheet would stand about 17 pixels
    // too low.
    centerWindow(nullptr);

    if (win32::HWND tab = item(win32::IDC_TABCONTROL)) {
        moveTo(tab, kTabX, kTabY);
        win32::ShowWindow(tab, win32::SW_SHOW);
    }

    const win32::HWND ok = item(win32::IDOK), cancel = item(win32::IDCANCEL),
                      apply = item(win32::ID_APPLY_NOW), help = item(kHelpButton);
    // A sheet without an Apply button ends here, with its tabs already moved but the platform's
    // row and texts untouched.
    if (!ok || !cancel || !apply || !help) return 1;

    // All four places are read before the first move, since each of the first three buttons takes
    // another's place. Only the left edge comes from the neighbour; the top is the button's own
    // plus 35.
    const win32::RECT okRect = childRect(hwnd_, ok), cancelRect = childRect(hwnd_, cancel),
                      applyRect = childRect(hwnd_, apply), helpRect = childRect(hwnd_, help);
    moveTo(apply, okRect.left, applyRect.top + kExtraHeight);
    moveTo(ok, cancelRect.left, okRect.top + kExtraHeight);
    moveTo(cancel, applyRect.left, cancelRect.top + kExtraHeight);
    moveTo(help, helpRect.left, helpRect.top + kExtraHeight);

    win32::SetWindowText(cancel, texts_.Text(kCancelText).c_str());
    win32::SetWindowText(help, texts_.Text(kHelpText).c_str());
    win32::SetWindowText(ok, texts_.Text(kOkText).c_str());
    win32::SetWindowText(apply, texts_.Text(kApplyText).c_str());
    for (win32::HWND b : {cancel, help, ok, apply}) win32::InvalidateRect(b, nullptr, win32::TRUE);
    return result;
}

void CStelSheet::ShowItem(int id, bool show) {
    const win32::HWND w = item(id);
    win32::ShowWindow(w, show ? win32::SW_SHOW : win32::SW_HIDE);
    // Enabled even when hidden, because Apply starts out disabled and showing it alone would not
    // make it usable.
    win32::EnableWindow(w, win32::TRUE);
}

void CStelSheet::SetItemText(int id, const std::string& text) {
    win32::SetWindowText(item(id), text.c_str());
}

void CStelSheet::SetItemWidth(int id, int width) {
    const win32::HWND w = item(id);
    if (!w) return;
    const win32::RECT r = childRect(hwnd_, w);
    // The right edge stays fixed: with the right at 300 and a width of 120 the left edge becomes
    // 180.
    win32::SetWindowPos(w, nullptr, r.right - width, r.top, width, r.bottom - r.top,
                        win32::SWP_NOZORDER | win32::SWP_NOACTIVATE);
}

// Here Apply is a switch: each press toggles the log button, and FALSE reports that nothing was
// applied.
win32::BOOL LoggingToolPage::onApply() {
    button_.ToggleLogButton();
    return win32::FALSE;
}

void PlaceToolPage(ui::PropertyPage& page) {
    win32::SetWindowPos(page.hwnd(), nullptr, kToolPageX, kToolPageY, 0, 0,
                        win32::SWP_NOSIZE | win32::SWP_NOZORDER);
}

win32::UINT_PTR StartToolTimer(const MonitorHost& host, win32::HWND window, win32::UINT_PTR id,
                               win32::UINT elapse) {
    const win32::UINT_PTR timer = win32::SetTimer(window, id, elapse, nullptr);
    if (timer) return timer;
    // The box comes before the quit message, which would otherwise end the box's own loop at once.
    // Callers get 0 and must not count on a timer.
    win32::MessageBox(window, host.Text(sid::ResourceFailed).c_str(), host.appName().c_str(),
                      win32::MB_OK | win32::MB_ICONSTOP);
    win32::PostQuitMessage(1);
    return 0;
}

std::string ToolSheetTitle(const MonitorHost& host, const std::string& toolName) {
    // With prefix "A", vendor "B" and tool "C" the title is "A B - C".
    std::string vendor = host.Text(sid::Vendor);
    if (vendor.empty()) vendor = host.Text(sid::ProductName);
    return host.Text(sid::TipPrefix) + " " + vendor + " - " + toolName;
}

void OpenToolHelp(const MonitorHost& host, const char* topic, win32::UINT contextId) {
    // Without a main window the request is dropped.
    if (auto* tray = host.mainWindow()) tray->OpenHelp(topic, contextId);
}

std::optional<std::string> AskSaveFileName(const MonitorHost& host, win32::HWND owner,
                                           unsigned titleText, unsigned filesText,
                                           const std::string& extension) {
    constexpr unsigned kAllFiles = 2599;
    constexpr size_t kPathChars = 260;
    // The platform's form of the filter: pairs of zero-ended texts.
    const std::string pattern = "*." + extension;
    // For "txt" the first pair is the description with "(*.txt)" and then "*.txt". Each bar
    // becomes a zero, and the two at the end form the double zero that closes the list. A bar
    // inside a looked-up text would split it as well.
    std::string filter = host.Text(filesText) + " (" + pattern + ") | " + pattern + " | " +
                         host.Text(kAllFiles) + " (*.*) | *.* ||";
    std::replace(filter.begin(), filter.end(), '|', '\0');
    const std::string title = host.Text(titleText);
    char path[kPathChars] = {};
    // copy adds no ending zero; the cleared buffer and the limit of 259 characters provide it. The
    // dialog opens with the pattern, such as "*.txt", as its file name.
    pattern.copy(path, kPathChars - 1);
    // The structure only points at filter, title, path and extension, so all of them must outlive
    // the call.
    win32::OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = win32::OFN_OVERWRITEPROMPT | win32::OFN_LONGNAMES;
    ofn.lpstrDefExt = extension.c_str();
    // A cancelled dialog and a failed one both give nullopt.
    if (!win32::GetSaveFileName(&ofn)) return std::nullopt;
    return std::string(path);
}

}  // namespace monitor
