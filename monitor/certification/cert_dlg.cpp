/*
 * Runs the radio test dialog, in which one button starts and stops the chosen mode. Opening it
 * opens a session, saves the port type and channel, blocks the card and sets port type 3;
 * destroying it puts the saved values back and closes the session. Depending on the mode, a start
 * writes chip registers, sends chip commands or drives the link engine, and a timer carries on the
 * modes that need repetition. state_.idle tells a start from a stop, and testMode_ must stay the
 * same between the two, since the stop undoes what that mode began.
 */
#include "monitor/certification/cert_dlg.h"

#include <array>
#include <cstdio>

#include "adapter/shared/record_reads.h"
#include "adapter/shared/record_types.h"
#include "adapter/shared/uil_codes.h"
#include "monitor/certification/chip_command.h"
#include "monitor/texts.h"
#include "platform/ui/controls.h"
#include "platform/ui/user32.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

using namespace certctl;

constexpr win32::WORD kDialogId = 1015;
constexpr win32::UINT_PTR kCertTimer = 1;
constexpr win32::UINT kTransmitRestartMs = 10, kFrameTimerMs = 25;
constexpr win32::DWORD kSettleMs = 1000, kSearchPauseMs = 10, kSearchLimitMs = 1500;
// Bits 0 to 13 stand for channels 1 to 14.
constexpr uint16_t kAllChannels = 0x3FFF;
constexpr int kChannelCount = 14;
constexpr uint16_t kPeerToPeer = 3;
// Both count timer expiries: at 25 ms each, a test frame goes out about every 75 ms and the result
// text is renewed about every 525 ms.
constexpr uint32_t kFrameEvery = 3, kTextEvery = 21;

constexpr const char* kModes[] = {"Continuous Transmit", "Receive Only", "Frame Error Rate Test",
                                  "Transmit Test Pattern", "LED Test"};

struct Item {
    const char* text;
    uint16_t data;
};
// The data is the rate in units of 100 kbit/s, so 5.5 Mbps is 55. The same number goes into the
// rate register.
constexpr Item kRates[] = {{"1 Mbps", 10}, {"2 Mbps", 20}, {"5.5 Mbps", 55}, {"11 Mbps", 110}};
// An index into kRates, not a rate: 3 selects 11 Mbps.
constexpr size_t kRateAtStart = 3;
// The data is an index into kPatternRegisterValue, not the register's value: "SSB upper" has 2,
// which leads to the value 3. "none" stands last in the list but has index 0.
constexpr Item kPatterns[] = {{"Single Tone (IQPAT = 00 - TELEC test )", 1},
                              {"SSB upper   (IQPAT = 01 - IQ pattern1)", 2},
                              {"SSB lower   (IQPAT = 10 - IQ pattern2)", 3},
                              {"Single Tone (IQPAT = 11)", 4},
                              {"none ", 0}};
constexpr size_t kPatternAtStart = 4;
// Register 113's value for each pattern's item data.
constexpr uint16_t kPatternRegisterValue[] = {0, 1, 3, 5, 7};
constexpr uint8_t kPatternRegister = 113, kRateRegister = 61;

struct RegisterWrite {
    uint8_t reg;
    uint16_t value;
};
// Written in this order when a continuous transmit starts. Register 61 is not among them because
// its value comes from the rate combo and is written afterwards.
constexpr RegisterWrite kPreamble[] = {{57, 1}, {58, 214}, {59, 0}, {60, 0}, {62, 127}, {63, 0}};

// Combos and the search button a running test locks.
constexpr int kLocked[] = {Mode, Rate, Channel, Pattern, Stations, Search};

// Rates shown in text 1018, fastest first, by their rate code: the
// counters are those the replies fill (rateIndex).
struct RateLine {
    // Takes two long values, the local count first and the remote one second.
    const char* format;
    uint8_t code;
};
constexpr RateLine kRateLines[] = {{"\n11\tMbps\t%6ld,\t%6ld", 110},
                                   {"\n5.5\tMbps\t%6ld,\t%6ld", 55},
                                   {"\n2\tMbps\t%6ld,\t%6ld", 20},
                                   {"\n1\tMbps\t%6ld,\t%6ld", 10}};

// One data word of a record, or nothing when the get failed or came back
// without data.
bool readWord(SessionView& session, uint16_t rid, uint16_t& value) {
    std::array<uint16_t, read_size::Word / 2> record{};
    // The length word counts the type word and the data but not itself, so a record with one data
    // word has length 2. On failure value is left untouched, and callers rely on that to keep what
    // they had.
    if (session.GetInfo(rid, record) != UIL_SUCCESS || record[0] < 2) return false;
    value = record[2];
    return true;
}

uint32_t putWord(SessionView& session, uint16_t rid, uint16_t value) {
    const uint16_t record[] = {2, rid, value};
    return session.PutInfo(record);
}

}  // namespace

std::string CertResultText(const LinkTestStation& s) {
    const long sent = static_cast<long>(s.sent), lost = static_cast<long>(s.lost);
    // Whole per cent, rounded down: 3 lost of 200 sent gives 300 / 200 = 1. Testing sent first
    // also keeps the division from a zero.
    const long fer = sent && lost ? lost * 100 / sent : 0;
    char line[64];
    std::snprintf(line, sizeof line, "FER: %ld %% of %ld frames", fer, sent);
    std::string text = line;
    text += "\n\t\tlocal\tremote";
    for (const RateLine& r : kRateLines) {
        // The counters are found through the rate code, so the order of the lines can differ from
        // the order of the counters.
        const auto at = static_cast<size_t>(rateIndex(r.code));
        std::snprintf(line, sizeof line, r.format, static_cast<long>(s.localRates[at]),
                      static_cast<long>(s.remoteRates[at]));
        text += line;
    }
    return text;
}

// state is kept by reference and belongs to the caller, so the idle flag and the expiry counters
// outlive a single dialog.
CCertDlg::CCertDlg(CertHost& host, LinkEngine& test, CertState& state)
    : ui::Dialog(kDialogId, host.resourceLibrary()), host_(host), test_(test), state_(state) {
    onCommand(Mode, win32::CBN_SELCHANGE, [this] { UpdateCertControls(); });
    onCommand(Channel, win32::CBN_SELCHANGE, [this] { ChangeCertChannel(); });
    onCommand(Search, win32::BN_CLICKED, [this] { SearchStations(); });
    onCommand(Start, win32::BN_CLICKED, [this] { StartStopCert(); });
    onMessage(win32::WM_TIMER, [this](win32::WPARAM id, win32::LPARAM) {
        if (id == kCertTimer) OnTimer();
        return 0;
    });
    onMessage(win32::WM_DESTROY, [this](win32::WPARAM, win32::LPARAM) {
        OnDestroy();
        return 0;
    });
}

void CCertDlg::Show(int id, bool shown) {
    win32::ShowWindow(item(id), shown ? win32::SW_SHOW : win32::SW_HIDE);
}

void CCertDlg::Enable(int id, bool enabled) {
    win32::EnableWindow(item(id), enabled ? win32::TRUE : win32::FALSE);
}

void CCertDlg::SetText(int id, const char* text) {
    win32::SetDlgItemText(hwnd_, id, text);
}

int CCertDlg::Selection(int id) const {
    return static_cast<int>(win32::SendMessage(item(id), win32::CB_GETCURSEL, 0, 0));
}

win32::LRESULT CCertDlg::SelectedData(int id) const {
    const int at = Selection(id);
    // No selection gives CB_ERR, which callers must test before using the result as data.
    if (at < 0) return win32::CB_ERR;
    return win32::SendMessage(item(id), win32::CB_GETITEMDATA, static_cast<win32::WPARAM>(at), 0);
}

int CCertDlg::AddItem(int id, const char* text, win32::LPARAM data) {
    const auto at =
        win32::SendMessage(item(id), win32::CB_ADDSTRING, 0, reinterpret_cast<win32::LPARAM>(text));
    // A failed insertion returns a negative value; there is then no item to attach the data to.
    if (at >= 0)
        win32::SendMessage(item(id), win32::CB_SETITEMDATA, static_cast<win32::WPARAM>(at), data);
    return static_cast<int>(at);
}

void CCertDlg::StartCertTimer(win32::UINT period) {
    timerId_ = win32::SetTimer(hwnd_, kCertTimer, period, nullptr);
    // Without a timer the test could not go on, so a failure is shown to the user and then ends
    // the message loop with exit code 1.
    if (timerId_) return;
    win32::MessageBox(hwnd_, host_.Text(sid::ResourceFailed).c_str(), host_.appName().c_str(),
                      win32::MB_OK | win32::MB_ICONSTOP);
    win32::PostQuitMessage(1);
}

uint32_t CCertDlg::PutPortType(uint16_t type) {
    return putWord(host_.session(), RID_PORT_TYPE, type);
}

// The block is requested again after each apply, because the test is meant to run with the card
// blocked throughout.
void CCertDlg::ApplyKeepingBlock() {
    host_.session().Action(UIL_ACT_APPLY);
    host_.session().Action(UIL_ACT_BLOCK);
}

void CCertDlg::ReadCurrentChannel() {
    // A failed read leaves channel_ at its last value.
    readWord(host_.session(), RID_CURRENT_CHANNEL, channel_);
}

void CCertDlg::SelectChannel() {
    const win32::HWND combo = item(Channel);
    const auto count = win32::SendMessage(combo, win32::CB_GETCOUNT, 0, 0);
    // The search goes by item data because the list holds only allowed channels: with 1, 6 and 11
    // in it, channel 6 sits at index 1.
    for (win32::WPARAM i = 0; static_cast<win32::LRESULT>(i) < count; ++i)
        if (win32::SendMessage(combo, win32::CB_GETITEMDATA, i, 0) == channel_) {
            win32::SendMessage(combo, win32::CB_SETCURSEL, i, 0);
            return;
        }
    // A channel outside the list selects nothing, as a failed selection would.
    win32::SendMessage(combo, win32::CB_SETCURSEL, static_cast<win32::WPARAM>(-1), 0);
}

win32::BOOL CCertDlg::onInitDialog() {
    // A dialog closed during a test left the flag at 0; this one starts idle.
    state_.idle = true;
    // This session stays open for the dialog's whole life; OnDestroy closes it.
    host_.session().OpenSession();
    // The channels the card allows; without the list, all of them.
    uint16_t allowed = 0;
    if (!readWord(host_.session(), RID_CHANNEL_LIST, allowed)) allowed = kAllChannels;
    ReadCurrentChannel();
    // What the close puts back.
    portTypeRead_ = readWord(host_.session(), RID_PORT_TYPE, portType_);
    // Both reads must come before the port type is changed below, or the close would put back the
    // test's own value. The flags record whether there is a value to put back.
    ownChannelRead_ = readWord(host_.session(), RID_OWN_CHANNEL, ownChannel_);
    // The test runs with the card blocked, as a peer-to-peer station.
    host_.session().Action(UIL_ACT_BLOCK);
    PutPortType(kPeerToPeer);
    for (const char* mode : kModes) AddItem(Mode, mode, 0);
    // The mode's value doubles as its index in kModes. Setting a selection by message sends no
    // CBN_SELCHANGE, so the controls are updated by an explicit call.
    win32::SendMessage(item(Mode), win32::CB_SETCURSEL, FrameErrorRate, 0);
    UpdateCertControls();
    // Channel c is bit c - 1, so channel 6 is listed when bit 5 is set. The number itself becomes
    // the item data.
    for (int c = 1; c <= kChannelCount; ++c)
        if (allowed >> (c - 1) & 1) AddItem(Channel, std::to_string(c).c_str(), c);
    // Repeated here because the update above ran while the channel list was still empty.
    SelectChannel();
    for (const Item& r : kRates) AddItem(Rate, r.text, r.data);
    win32::SendMessage(item(Rate), win32::CB_SETCURSEL, kRateAtStart, 0);
    for (const Item& p : kPatterns) AddItem(Pattern, p.text, p.data);
    win32::SendMessage(item(Pattern), win32::CB_SETCURSEL, kPatternAtStart, 0);
    return win32::TRUE;
}

void CCertDlg::UpdateCertControls() {
    Enable(Start, true);
    Enable(Channel, true);
    const int mode = Selection(Mode);
    // Without a selection the previous mode stays in force.
    if (mode >= 0) testMode_ = static_cast<uint16_t>(mode);
    ReadCurrentChannel();
    const bool rate = testMode_ == ContinuousTransmit;
    const bool channel = testMode_ != LedTest;
    const bool pattern = testMode_ == TransmitPattern;
    const bool stations = testMode_ == FrameErrorRate;
    Show(Rate, rate);
    Show(RateLabel, rate);
    Show(Channel, channel);
    Show(ChannelLabel, channel);
    Show(Pattern, pattern);
    Show(PatternLabel, pattern);
    Show(Stations, stations);
    Show(StationsLabel, stations);
    Show(Search, stations);
    // The channel is the link's own unless the link is peer-to-peer.
    if ((testMode_ == ReceiveOnly || testMode_ == FrameErrorRate) &&
        host_.card().portStatus != kPeerToPeer) {
        SelectChannel();
        Enable(Channel, false);
    }
    // A frame error test needs a station to send to, so Start stays locked until a search has
    // filled the list.
    if (stations && win32::SendMessage(item(Stations), win32::CB_GETCOUNT, 0, 0) <= 0)
        Enable(Start, false);
}

void CCertDlg::ChangeCertChannel() {
    const win32::LRESULT data = SelectedData(Channel);
    if (data == win32::CB_ERR) return;
    channel_ = static_cast<uint16_t>(data);
    putWord(host_.session(), RID_OWN_CHANNEL, channel_);
    ApplyKeepingBlock();
    // The channel is read back after the apply, so the combo shows what the card reports rather
    // than what was asked for.
    ReadCurrentChannel();
    SelectChannel();
}

// Runs entirely within the button's handler: a second of settling, then up to about 1.5 seconds of
// polling during which the dialog handles no messages of its own.
void CCertDlg::SearchStations() {
    Enable(Search, false);
    // Port type 1 must be applied before the first search frame is sent; type 3 comes back once
    // the list is filled.
    PutPortType(1);
    ApplyKeepingBlock();
    win32::Sleep(kSettleMs);
    // The engine ends the search after a second; a read that fails or a
    // session that went away must not hold the dialog for good.
    test_.SetTestState(Searching);
    test_.SendSearchFrame();
    win32::Sleep(kSearchPauseMs);
    test_.ReadMessageQueue();
    test_.SendSearchFrame();
    const win32::DWORD start = win32::GetTickCount();
    while (test_.GetTestState() != SearchTimedOut) {
        if (test_.ReadMessageQueue() != UIL_SUCCESS) break;
        if (test_.GetTestState() == SearchTimedOut) break;
        // The unsigned difference stays right when the tick count wraps to 0 during the search.
        if (win32::GetTickCount() - start >= kSearchLimitMs) break;
        win32::Sleep(kSearchPauseMs);
    }
    // The stations found, in the list.
    win32::SendMessage(item(Stations), win32::CB_RESETCONTENT, 0, 0);
    const size_t found = test_.stationCount();
    // Slots count from 1 and are stored as item data, which a later start passes to
    // setCurrentStation; it passes 0 when nothing is selected.
    for (size_t slot = 1; slot <= found; ++slot)
        AddItem(Stations, test_.station(slot).name.data(), static_cast<win32::LPARAM>(slot));
    if (found > 0) {
        win32::SendMessage(item(Stations), win32::CB_SETCURSEL, 0, 0);
        // Selecting by message raises no notification, so the engine is told of the first station
        // directly.
        test_.setCurrentStation(1);
    }
    Enable(Start, found > 0);
    // Back to the test's port type, the block kept.
    PutPortType(kPeerToPeer);
    ApplyKeepingBlock();
    Enable(Search, true);
}

void CCertDlg::StartStopCert() {
    if (state_.idle) {
        state_.idle = false;
        SetText(Start, "&Stop");
        switch (testMode_) {
            case ContinuousTransmit: {
                for (const RegisterWrite& w : kPreamble)
                    WriteChipRegister(host_.session(), w.reg, w.value);
                const win32::LRESULT rate = SelectedData(Rate);
                // The selected rate code is written as it stands, 110 for 11 Mbps, or 0 when no
                // rate is selected.
                WriteChipRegister(host_.session(), kRateRegister,
                                  static_cast<uint16_t>(rate == win32::CB_ERR ? 0 : rate));
                SendChipCommand(host_.session(), CHIP_START_TRANSMIT);
                SetText(StatusLine, "Transmitting preamble");
                StartCertTimer(kTransmitRestartMs);
                break;
            }
            case FrameErrorRate: {
                // The same change to port type 1 as for a search, with a second for the adapter to
                // settle before frames are sent.
                PutPortType(1);
                ApplyKeepingBlock();
                win32::Sleep(kSettleMs);
                // The engine is idle while its station is exchanged and set running before the
                // first frame goes out.
                test_.SetTestState(Idle);
                const win32::LRESULT slot = SelectedData(Stations);
                test_.setCurrentStation(slot == win32::CB_ERR ? 0 : static_cast<size_t>(slot));
                test_.SetTestState(TestRunning);
                test_.SendTestFrame();
                StartCertTimer(kFrameTimerMs);
                break;
            }
            case TransmitPattern: {
                const win32::LRESULT p = SelectedData(Pattern);
                // The data is checked against the table's size. CB_ERR is negative and so ends at
                // 0, the value "none" has too.
                const uint16_t value =
                    p >= 0 && static_cast<size_t>(p) < std::size(kPatternRegisterValue)
                        ? kPatternRegisterValue[p]
                        : 0;
                WriteChipRegister(host_.session(), kPatternRegister, value);
                SetText(StatusLine, "Transmitting testpattern");
                break;
            }
            case LedTest:
                SendChipCommand(host_.session(), CHIP_LED_TEST, {CHIP_LED_MODE, CHIP_LED_MASK});
                break;
            // Receive Only has no case of its own: it sends nothing and merely locks the controls.
            default:
                break;
        }
        // The mode combo is locked with the rest, so that the stop below finds the testMode_ that
        // was started. The start button stays usable, as it is now the stop button.
        for (int id : kLocked) Enable(id, false);
        return;
    }
    state_.idle = true;
    SetText(Start, "&Start");
    SetText(StatusLine, "");
    switch (testMode_) {
        case ContinuousTransmit:
            // The timer goes first, since its handler would start the transmitter again.
            win32::KillTimer(hwnd_, kCertTimer);
            SendChipCommand(host_.session(), CHIP_STOP_TRANSMIT);
            break;
        case LedTest:
            SendChipCommand(host_.session(), CHIP_STOP_TRANSMIT);
            break;
        case FrameErrorRate:
            win32::KillTimer(hwnd_, kCertTimer);
            // Undoes the start's change of port type and waits for the adapter to settle before
            // the controls are released.
            PutPortType(kPeerToPeer);
            ApplyKeepingBlock();
            win32::Sleep(kSettleMs);
            break;
        case TransmitPattern:
            WriteChipRegister(host_.session(), kPatternRegister, 0);
            break;
        default:
            break;
    }
    // The order matters: this enables all of them, and the update then locks the channel again
    // where the link dictates it, and the start button where no station is listed.
    for (int id : kLocked) Enable(id, true);
    UpdateCertControls();
}

void CCertDlg::OnTimer() {
    // The timer is stopped on entry and set again at the end, so the next period counts from the
    // end of this one's work.
    win32::KillTimer(hwnd_, kCertTimer);
    if (testMode_ == ContinuousTransmit) {
        // Each expiry ends the running transmission and begins a new one, which makes the mode
        // continuous until the user stops it.
        SendChipCommand(host_.session(), CHIP_STOP_TRANSMIT);
        SendChipCommand(host_.session(), CHIP_START_TRANSMIT);
        StartCertTimer(kTransmitRestartMs);
        return;
    }
    if (testMode_ != FrameErrorRate) return;
    // Replies are read at each expiry, not just when a frame is due, so the counters are current
    // when the text is built.
    test_.ReadMessageQueue();
    // The test uses the value before the increment, so a frame is due when the counter stands at
    // 0.
    if (state_.frameExpiries++ % kFrameEvery == 0) test_.SendTestFrame();
    if (state_.textExpiries++ % kTextEvery == 0)
        SetText(Result, CertResultText(test_.current()).c_str());
    // Keeps the counters within 0 to 2 and 0 to 20: after the expiry at 2 the increment gives 3,
    // the remainder is 0, and the next expiry sends again.
    state_.frameExpiries %= kFrameEvery;
    state_.textExpiries %= kTextEvery;
    StartCertTimer(kFrameTimerMs);
}

void CCertDlg::OnDestroy() {
    win32::KillTimer(hwnd_, kCertTimer);
    // The puts change the driver's kept configuration: the user's own port
    // type and channel go back before the apply restarts the adapter.
    PutPortType(portTypeRead_ ? portType_ : 1);
    // The channel is put back only if it could be read at the start; the port type falls back to 1
    // instead.
    if (ownChannelRead_) putWord(host_.session(), RID_OWN_CHANNEL, ownChannel_);
    // The block is lifted before the apply, unlike in ApplyKeepingBlock, so the adapter restarts
    // unblocked with the values just put back. The session must stay open until both actions are
    // through.
    host_.session().Action(UIL_ACT_UNBLOCK);
    host_.session().Action(UIL_ACT_APPLY);
    host_.session().CloseSession();
}

void RunCertification(CertHost& host, LinkEngine& test, CertState& state) {
    // The dialog lives only for this modal call; what must survive it is kept in state.
    CCertDlg dialog(host, test, state);
    dialog.doModal(host.mainWindowHandle());
}

}  // namespace monitor
