/*
 * Builds the modal sheet around the card check page and fills two pairs of labels above it with
 * the station's name and MAC address. The constructor refreshes the card record within one
 * session, before any window exists; onInitDialog then only reads that record through host_. A
 * report request is handed on with the sheet's window as owner and the diagnose text taken from
 * the link engine.
 */
#include "monitor/card_check/diag_sheet.h"

#include "monitor/card_check/diag_report.h"
#include "monitor/display.h"
#include "monitor/resources.h"
#include "monitor/texts.h"
#include "platform/ui/user32.h"

namespace monitor {

namespace {

namespace txt {
inline constexpr unsigned Caption = 2561, Report = 2581, StationName = 2528, MacAddress = 2529;
inline constexpr unsigned NotAvailable = 2553;
}  // namespace txt

constexpr unsigned kSheetIcon = 3000;
constexpr int kNameLabel = 2000, kMacLabel = 2001, kNameValue = 2003, kMacValue = 2004;
constexpr int kReportButtonWidth = 120;
constexpr int kLabelHeight = 15;

}  // namespace

Cdiagsheet::Cdiagsheet(ToolSheetHost& host, LinkEngine& test, win32::HWND parent)
    : CStelSheet(host, txt::Caption, parent, 0), host_(host), test_(test), page_(host, test) {
    icon_ = host.Icon(kSheetIcon);
    SessionView& session = host.session();
    // Poll and snapshot share this one open and close pair; they run here so that onInitDialog
    // finds the record filled.
    session.OpenSession();
    host.PollCardStatus();
    host.ReadConfigSnapshot();
    session.CloseSession();
    addPage(&page_);
    onMessage(win32::WM_HELP, [this](win32::WPARAM, win32::LPARAM) -> win32::LRESULT {
        // Help opens only while the card check page is in front, but the message counts as handled
        // either way.
        if (activePage() == &page_) OpenToolHelp(host_, diag::kHelpTopic, diag::kSheetHelp);
        return win32::TRUE;
    });
}

// The position is in pixels of the sheet's window. The label takes font_, so onInitDialog must
// fetch the font before the first call.
void Cdiagsheet::createLabel(int id, int x, int y, int width, const std::string& text) {
    const win32::HWND label = win32::CreateWindowEx(
        0, win32::WC_STATIC, text.c_str(), win32::WS_CHILD | win32::WS_VISIBLE, x, y, width,
        kLabelHeight, hwnd_, reinterpret_cast<win32::HMENU>(static_cast<uintptr_t>(id)), nullptr,
        nullptr);
    win32::SendMessage(label, win32::WM_SETFONT, reinterpret_cast<win32::WPARAM>(font_), 0);
}

win32::BOOL Cdiagsheet::onInitDialog() {
    const win32::BOOL result = CStelSheet::onInitDialog();

    char caption[256] = {};
    win32::GetWindowText(hwnd_, caption, sizeof caption);
    win32::SetWindowText(hwnd_, ToolSheetTitle(host_, caption).c_str());

    font_ = reinterpret_cast<win32::HFONT>(send(win32::WM_GETFONT));
    ShowItem(win32::IDOK, false);
    ShowItem(win32::ID_APPLY_NOW, true);
    SetItemText(win32::ID_APPLY_NOW, host_.Text(txt::Report));
    SetItemWidth(win32::ID_APPLY_NOW, kReportButtonWidth);
    send(win32::WM_SETICON, win32::ICON_BIG, reinterpret_cast<win32::LPARAM>(icon_));

    // Both values start as not available and stay so unless the condition below holds.
    const std::string notAvailable = host_.Text(txt::NotAvailable);
    createLabel(kNameLabel, 10, 3, 120, host_.Text(txt::StationName) + " :");
    createLabel(kNameValue, 120, 3, 200, notAvailable);
    createLabel(kMacLabel, 10, 18, 120, host_.Text(txt::MacAddress) + " :");
    createLabel(kMacValue, 120, 18, 200, notAvailable);

    const CardStatus& c = host_.card();
    // States 0, 1 and 3 are no driver, driver in use and no adapter. State 2, an incompatible
    // driver, still shows name and address if RadioEnabled agrees.
    if (c.state != 0 && c.state != 1 && c.state != 3 && RadioEnabled(c)) {
        win32::SetWindowText(item(kNameValue), c.ownName.c_str());
        SetMacText(item(kMacValue), "%02X%02X%02X%02X%02X%02X", c.ownMac);
    }
    return result;
}

void Cdiagsheet::WriteDiagnosticReport() {
    monitor::WriteDiagnosticReport(host_, hwnd_, test_.diagnoseText());
}

void RunCardCheck(ToolSheetHost& host, LinkEngine& test) {
    Cdiagsheet sheet(host, test, nullptr);
    sheet.doModal();
}

}  // namespace monitor
