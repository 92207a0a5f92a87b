/*
 * Shows the running figures of the current test station. RefreshResults reads them from the engine
 * once a second and passes signal, noise and ratio of a side to RefreshSide, which touches a text
 * or bar when its text has changed or repaint_ is set. Freezing stops this copying to the page,
 * not the test behind it. The rate rows are labelled from the cards' rate masks at the start, and
 * for a peer corrected later by the rates actually seen.
 */
#include "monitor/link_sheet/link_results.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "monitor/display.h"
#include "monitor/link_sheet/link_sheet_view.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"

namespace monitor {

namespace {

constexpr int kSent = 1030, kReceived = 1031, kLost = 1032;
constexpr int kOwnAddress = 1013, kTestAddress = 1026;
constexpr win32::WORD kTips = 1059, kFreeze = 1058, kResetButton = 1060;
constexpr unsigned kTextMbps = 2570, kTextFreeze = 2571, kTextUnfreeze = 2572;
constexpr win32::UINT kHelpContext = 0x21200;
constexpr const char* kMacForm = "%02X-%02X-%02X-%02X-%02X-%02X";

// The rows of one side, fastest first: label, count and percentage.
struct RateRows {
    int label[2];  // the two upper rows' labels
    int percentSign[2];
    // Both arrays run in the order of rateRowCounts, which fills them by index.
    int count[4], percent[4];
};
constexpr RateRows kLocalRows{
    {1222, 1042}, {1230, 1229}, {1021, 1022, 1024, 1034}, {1035, 1036, 1037, 1038}};
constexpr RateRows kRemoteRows{
    {1228, 1227}, {1232, 1231}, {1027, 1028, 1029, 1033}, {1039, 1040, 1052, 1053}};

// The frames at 11 and 8, 5 and 5.5, 2, and 1 Mbit/s (or unknown).
std::array<uint32_t, 4> rateRowCounts(const std::array<uint32_t, kRateCount>& r) {
    // With r = {7, 0, 2, 3, 0, 40} the rows are {40, 5, 0, 7}: the pairs are added up, and the two
    // slow rates keep rows of their own.
    return {r[5] + r[4], r[2] + r[3], r[1], r[0]};
}

std::string numberText(const char* format, long n) {
    char out[32];
    std::snprintf(out, sizeof out, format, n);
    return out;
}

}  // namespace

// The control ids for one side's texts and bars. RefreshResults fills them by position, so the
// member order must not change alone.
struct Clinkres::Side {
    int snrText, snrBar, signalText, signalBar, noiseText, noiseBar;
};

Clinkres::Clinkres(LinkSheetView& sheet)
    : LoggingToolPage(105, sheet.host(), sheet), sheet_(sheet) {
    // The empty paint validates the window, which ends the WM_PAINT messages. The flag then makes
    // RefreshSide draw the bars even where the numbers stayed the same, since a repaint can erase
    // them.
    onMessage(win32::WM_PAINT, [this](win32::WPARAM, win32::LPARAM) -> win32::LRESULT {
        win32::PAINTSTRUCT ps;
        win32::BeginPaint(hwnd_, &ps);
        win32::EndPaint(hwnd_, &ps);
        repaint_ = true;
        return 0;
    });
    onCommand(kFreeze, win32::BN_CLICKED, [this] { ToggleFrozen(); });
    onCommand(kResetButton, win32::BN_CLICKED, [this] { onReset(); });
    onCommand(kTips, win32::BN_CLICKED, [this] { LinkTips(); });
    onCommand(ui::kIdHelp, [this] { sheet_.OpenHelp("cs_stat.htm", kHelpContext); });
}

win32::BOOL Clinkres::onInitDialog() {
    SetRateLabels();
    return win32::TRUE;
}

win32::BOOL Clinkres::onSetActive() {
    PlaceToolPage(*this);
    repaint_ = false;
    return ui::PropertyPage::onSetActive();
}

// The page itself is not touched; the new counts appear with the next RefreshResults, or after
// unfreezing.
void Clinkres::onReset() {
    sheet_.test().ResetLinkTest();
}

void Clinkres::ToggleFrozen() {
    frozen_ = !frozen_;
    // The button names what the next click does, not the present state.
    const std::string text = sheet_.host().Text(frozen_ ? kTextUnfreeze : kTextFreeze);
    win32::SetWindowText(item(kFreeze), text.c_str());
}

void Clinkres::SetRateLabels() {
    const ToolSheetHost& host = sheet_.host();
    const CardStatus& c = host.card();
    const std::string mbps = host.Text(kTextMbps);
    const unsigned own = c.cardProfile[4];
    const bool partnerKnown =
        (c.portStatus == 3 || c.portStatus == 4 || c.portStatus == 5) && c.remoteRateMask != 0;
    // Mask 3 has none of the four bits tested below, so for an unknown partner the two upper
    // remote rows stay as the dialog has them.
    const unsigned partner = partnerKnown ? c.remoteRateMask : 3;
    auto label = [&](unsigned mask, const RateRows& rows) {
        // A later bit overwrites an earlier one.
        const struct {
            unsigned bit;
            int row;
            const char* text;
        } bits[] = {{4, 1, "5 "}, {8, 1, "5.5 "}, {16, 0, "8 "}, {32, 0, "11 "}};
        // Two bits share each row, and the table order lets the faster rate win: mask 15 writes "5
        // " and then "5.5 " into row 1, and leaves row 0 alone.
        for (const auto& b : bits) {
            if (!(mask & b.bit)) continue;
            win32::SetWindowText(item(rows.label[b.row]), (b.text + mbps).c_str());
            win32::ShowWindow(item(rows.percentSign[b.row]), win32::SW_SHOW);
        }
    };
    label(own, kLocalRows);
    label(partner, kRemoteRows);
}

void Clinkres::RefreshSide(const Side& side, unsigned signal, unsigned noise, unsigned snr,
                           int qualityClass) {
    const DisplayThresholds& t = sheet_.host().display();
    const struct {
        int text, bar;
    } rows[] = {{side.snrText, side.snrBar},
                {side.signalText, side.signalBar},
                {side.noiseText, side.noiseBar}};
    // A signal of 0 stands for no measurement, and RefreshResults also passes it when no replies
    // come. All three texts become dashes and the bars drop to zero, with a full length of 48 for
    // the ratio and 55 for the levels.
    if (signal == 0) {
        for (const auto& r : rows)
            if (SetTextIfChanged(item(r.text), "--- ") || repaint_)
                DrawLevelBar(t, item(r.bar), 0, r.bar == side.snrBar ? 48 : 55, 0, 1);
        return;
    }
    // Without a quality class the earlier values stay on the page.
    if (qualityClass == 0) return;
    // SetTextIfChanged must stand on the left of the ||. The other way round, a set repaint_ would
    // skip the call and the text would go stale.
    if (SetTextIfChanged(item(side.snrText), numberText("%d ", static_cast<long>(snr))) || repaint_)
        DrawLevelBar(t, item(side.snrBar), ClampSnr(snr), 48, QualityColour(qualityClass), 1);
    if (SetTextIfChanged(item(side.signalText), numberText("%d ", RawToDbm(signal))) || repaint_)
        DrawLevelBar(t, item(side.signalBar), RawToBar(signal), 55, 0, 1);
    if (SetTextIfChanged(item(side.noiseText), numberText("%d ", RawToDbm(noise))) || repaint_)
        DrawLevelBar(t, item(side.noiseBar), RawToBar(noise), 55, 0, 1);
}

void Clinkres::RefreshResults(bool replying) {
    if (frozen_) return;
    const ToolSheetHost& host = sheet_.host();
    const LinkTestStation& s = sheet_.test().current();
    SetNumberText(item(kSent), "%ld", static_cast<long>(s.sent));
    SetNumberText(item(kReceived), "%ld", static_cast<long>(s.received));
    SetNumberText(item(kLost), "%ld", static_cast<long>(s.lost));

    // Without replies the page shows no values; the engine keeps its own.
    const unsigned localSignal = replying ? s.localSignal.avg[0] : 0;
    const unsigned remoteSignal = replying ? s.remoteSignal.avg[0] : 0;
    // The ids are pairs of text and bar for ratio, signal and noise. The averages come from
    // channel 0.
    RefreshSide({1012, 1046, 1016, 1047, 1014, 1048}, localSignal, s.localNoise.avg[0],
                s.localSnr.avg[0], s.localClass);
    RefreshSide({1017, 1049, 1018, 1050, 1023, 1051}, remoteSignal, s.remoteNoise.avg[0],
                s.remoteSnr.avg[0], s.remoteClass);

    // At least 1, so that the percentages can be computed before the first frame has arrived.
    const long r = std::max<long>(static_cast<long>(s.received), 1);
    auto rows = [&](const RateRows& where, const std::array<uint32_t, kRateCount>& counts) {
        const auto n = rateRowCounts(counts);
        for (size_t i = 0; i < n.size(); ++i) {
            SetNumberText(item(where.count[i]), "%ld", static_cast<long>(n[i]));
            // Multiplying first keeps the fraction: 2 of 3 frames give 200 / 3 = 66, where 2 / 3
            // would already be 0. The result is cut off, so the rows may add up to less than 100.
            SetNumberText(item(where.percent[i]), "%ld", static_cast<long>(n[i]) * 100 / r);
        }
    };
    rows(kLocalRows, s.localRates);
    if (host.card().portStatus == 3) {
        // A peer's rates show only by what it sent.
        const std::string mbps = host.Text(kTextMbps);
        // The two upper labels change as a pair, and the lower one serves as the sign that it is
        // already in place; the upper label and the percent signs are then left alone.
        auto relabel = [&](const char* lower, const char* upper) {
            if (!SetTextIfChanged(item(kRemoteRows.label[1]), lower + mbps)) return;
            win32::SetWindowText(item(kRemoteRows.label[0]), (upper + mbps).c_str());
            for (int sign : kRemoteRows.percentSign) win32::ShowWindow(item(sign), win32::SW_SHOW);
        };
        // 11 goes with 5.5, and 8 with 5. If frames of both pairs were counted, the second call
        // comes last and its labels remain.
        if (s.remoteRates[5] > 0 || s.remoteRates[3] > 0) relabel("5.5 ", "11 ");
        if (s.remoteRates[4] > 0 || s.remoteRates[2] > 0) relabel("5 ", "8 ");
    }
    rows(kRemoteRows, s.remoteRates);

    SetMacText(item(kTestAddress), kMacForm, s.mac);
    SetMacText(item(kOwnAddress), kMacForm, host.card().ownMac);
}

// The checks run from worst to mildest: no reply at all, then losses, then the quality class,
// where class 3 gives 0x21203. The percentage is cut off before the comparison, so 29 lost of 1000
// count as 2 and pass, while 30 count as 3 and do not. The 64-bit product cannot overflow.
win32::UINT LinkTipsContext(bool replySeen, const LinkTestStation& s) {
    if (!replySeen) return 0x21205;
    // Nothing sent since the reset counts as no loss.
    if (s.sent > 0 && static_cast<uint64_t>(s.lost) * 100 / s.sent > 2) return 0x21206;
    if (s.overallClass >= 1 && s.overallClass <= 4) return 0x21200 + s.overallClass;
    return 0;
}

void Clinkres::LinkTips() {
    LinkEngine& test = sheet_.test();
    // Context 0 means there is no advice to give, and no help is opened.
    if (const win32::UINT context = LinkTipsContext(test.replySeen(), test.current()))
        sheet_.OpenHelp("", context);
}

}  // namespace monitor
