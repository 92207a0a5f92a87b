/*
 * Keeps two graphs, one for the local and one for the remote side, in step with the current test
 * station's histories. The combo handlers and WM_PAINT draw nothing themselves: they store the
 * choice and set frameRedraw_, and the next DrawHistory picks both up. DrawHistory writes the
 * times, scale labels and units, chooses the statistics by kind_, and has DrawGraph paint straight
 * into each control. It clears frameRedraw_ last, because both graphs of a pass need it.
 */
#include "monitor/link_sheet/link_history.h"

#include <cstdio>
#include <ctime>

#include "monitor/display.h"
#include "monitor/link_sheet/link_sheet_view.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

constexpr win32::WORD kKindCombo = 1039, kFrameCombo = 1040;
constexpr int kLocalGraph = 1047, kRemoteGraph = 1048;
constexpr int kLocalFrom = 1174, kLocalNow = 1175, kRemoteFrom = 1176, kRemoteNow = 1177;
constexpr int kLocalUnit = 1178, kRemoteUnit = 1189, kLocalScale = 1179, kRemoteScale = 1190;
constexpr unsigned kTextDb = 2573, kTextDbm = 2574;
constexpr win32::UINT kHelpContext = 0x21210;

// The hour is padded with a blank, not a zero: five past nine gives " 9:05:00". Eight characters
// and the terminator fit in the 16 bytes.
std::string clockText(int64_t seconds) {
    const std::tm t = win32::crtLocalTime(seconds);
    char out[16];
    std::snprintf(out, sizeof out, "%2d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return out;
}

}  // namespace

CPgHistory::CPgHistory(LinkSheetView& sheet)
    : LoggingToolPage(162, sheet.host(), sheet), sheet_(sheet) {
    // BeginPaint and EndPaint validate the update area; without them Windows would go on sending
    // WM_PAINT. The flag makes the next DrawHistory restore the frames that the repaint may have
    // wiped out.
    onMessage(win32::WM_PAINT, [this](win32::WPARAM, win32::LPARAM) -> win32::LRESULT {
        win32::PAINTSTRUCT ps;
        win32::BeginPaint(hwnd_, &ps);
        win32::EndPaint(hwnd_, &ps);
        frameRedraw_ = true;
        return 0;
    });
    onCommand(kKindCombo, win32::CBN_SELCHANGE, [this] {
        kind_ = static_cast<int>(win32::SendMessage(item(kKindCombo), win32::CB_GETCURSEL, 0, 0));
        frameRedraw_ = true;
    });
    onCommand(kFrameCombo, win32::CBN_SELCHANGE, [this] { OnTimeFrame(); });
    onCommand(ui::kIdHelp, [this] { sheet_.OpenHelp("cs_stat.htm", kHelpContext); });
}

CPgHistory::~CPgHistory() {
    // The pens belong to this object. Those still null were not created, as when the dialog was
    // never initialised.
    for (win32::HPEN pen : {black_, dottedRed_, green_})
        if (pen) win32::DeleteObject(pen);
}

win32::BOOL CPgHistory::onInitDialog() {
    // CB_SETCURSEL sends no CBN_SELCHANGE, so kind_ is set here to agree with the combo.
    kind_ = 0;
    win32::SendMessage(item(kKindCombo), win32::CB_SETCURSEL, 0, 0);
    win32::SendMessage(item(kFrameCombo), win32::CB_SETCURSEL, 0, 0);
    // The page object can outlive its dialog. The null checks keep existing pens when onInitDialog
    // runs again, where creating new ones would leak the old.
    if (!black_) black_ = win32::CreatePen(win32::PS_SOLID, 1, win32::RGB(0, 0, 0));
    if (!dottedRed_) dottedRed_ = win32::CreatePen(win32::PS_DOT, 1, win32::RGB(255, 0, 0));
    if (!green_) green_ = win32::CreatePen(win32::PS_SOLID, 1, win32::RGB(0, 255, 0));
    return win32::TRUE;
}

win32::BOOL CPgHistory::onSetActive() {
    PlaceToolPage(*this);
    frameRedraw_ = true;
    return ui::PropertyPage::onSetActive();
}

// ticksPerSample_ and channel_ belong together and must change as a pair: the first gives the time
// span written under the graphs, the second the history row drawn. A combo without a selection
// returns -1 and falls to the shortest frame.
void CPgHistory::OnTimeFrame() {
    switch (win32::SendMessage(item(kFrameCombo), win32::CB_GETCURSEL, 0, 0)) {
        case 1:
            ticksPerSample_ = 240;
            channel_ = 2;
            break;
        case 2:
            ticksPerSample_ = 5760;
            channel_ = 3;
            break;
        default:
            ticksPerSample_ = 4;
            channel_ = 1;
            break;
    }
    frameRedraw_ = true;
}

void CPgHistory::DrawHistory() {
    const int64_t now = win32::crtTime();
    const std::string nowText = clockText(now);
    // Four ticks make a second, so this is seconds per sample times 60 samples. 4 ticks give 60 s,
    // 240 give 3600 s, and 5760 give 1440 * 60 = 86400 s, a full day.
    const std::string fromText = clockText(now - static_cast<int64_t>(ticksPerSample_ / 4) * 60);
    win32::SetWindowText(item(kLocalNow), nowText.c_str());
    win32::SetWindowText(item(kRemoteNow), nowText.c_str());
    win32::SetWindowText(item(kLocalFrom), fromText.c_str());
    win32::SetWindowText(item(kRemoteFrom), fromText.c_str());

    // These kinds plot signal or noise levels and take scale 1 below; kinds 0 and 2 plot the ratio
    // on scale 0. This test and the switch must agree, or the labels would not fit the curves.
    const bool levels = kind_ == 1 || kind_ == 3 || kind_ == 4;
    for (int i = 0; i < 10; ++i) {
        // The labels run from the top down in steps of ten: 90 to 0 for dB, and -10 to -100 for
        // dBm. The ten label controls of a side need consecutive ids.
        const int n = 90 - 10 * i;
        char label[16];
        std::snprintf(label, sizeof label, "%4d", levels ? n - 100 : n);
        win32::SetWindowText(item(kLocalScale + i), label);
        win32::SetWindowText(item(kRemoteScale + i), label);
    }
    const std::string unit = sheet_.host().Text(levels ? kTextDbm : kTextDb);
    win32::SetWindowText(item(kLocalUnit), unit.c_str());
    win32::SetWindowText(item(kRemoteUnit), unit.c_str());

    const LinkTestStation& s = sheet_.test().current();
    switch (kind_) {
        case 0:
            DrawGraph(kLocalGraph, s.localSnr, nullptr, 0, false);
            DrawGraph(kRemoteGraph, s.remoteSnr, nullptr, 0, false);
            break;
        case 1:
            DrawGraph(kLocalGraph, s.localSignal, &s.localNoise, 1, false);
            DrawGraph(kRemoteGraph, s.remoteSignal, &s.remoteNoise, 1, false);
            break;
        case 2:
            DrawGraph(kLocalGraph, s.localSnr, nullptr, 0, true);
            DrawGraph(kRemoteGraph, s.remoteSnr, nullptr, 0, true);
            break;
        case 3:
            DrawGraph(kLocalGraph, s.localSignal, nullptr, 1, true);
            DrawGraph(kRemoteGraph, s.remoteSignal, nullptr, 1, true);
            break;
        case 4:
            DrawGraph(kLocalGraph, s.localNoise, nullptr, 1, true);
            DrawGraph(kRemoteGraph, s.remoteNoise, nullptr, 1, true);
            break;
        // A kind_ of -1, from a combo without a selection, ends here: times and labels are
        // refreshed but no graph is drawn.
        default:
            break;
    }
    frameRedraw_ = false;
}

// With bars set, the minimum, maximum and average of a are drawn and b is ignored. Otherwise the
// averages are joined as a line, with b, when not null, as a second line in the same plot.
void CPgHistory::DrawGraph(int control, const LinkStat& a, const LinkStat* b, int scale,
                           bool bars) {
    const win32::HWND graph = item(control);
    win32::RECT client{};
    win32::GetClientRect(graph, &client);
    win32::HDC dc = win32::GetDC(graph);
    if (!dc) return;
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    const PlotGeometry g = PlotGeometry::of(client.right, client.bottom, scale);
    const PlotPens pens{black_, dottedRed_, green_};
    DrawPlotFrame(dc, g, pens, frameRedraw_);
    // channel_ counts from 1 and the history rows from 0: channel 3, the day, is row 2.
    const size_t row = static_cast<size_t>(channel_ - 1);
    if (bars) {
        DrawRangeBars(dc, g, pens, a.minHistory[row], a.maxHistory[row], a.avgHistory[row]);
    } else {
        DrawPlotLine(dc, g, pens, a.avgHistory[row]);
        if (b) DrawPlotLine(dc, g, pens, b->avgHistory[row]);
    }
    win32::ReleaseDC(graph, dc);
}

}  // namespace monitor
