/*
 * Runs the card check page: a status poll is matched against a table of card states, which fills
 * the result fields and decides whether the self-test may start. OnCheckNow then drives the
 * LinkEngine from Diagnosing to Done in a short blocking wait and starts a timer, whose tick polls
 * again and turns the engine's text into the hardware and firmware results. Polls and engine reads
 * run between OpenSession and CloseSession, which must stay paired. The help context follows the
 * results and decides whether Tips is enabled.
 */
#include "monitor/card_check/diag_page.h"

#include <algorithm>
#include <array>

#include "adapter/shared/uil_codes.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/user32.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

namespace txt {
inline constexpr unsigned NotTested = 2566, NotOk = 2567, Ok = 2568, CheckTimedOut = 2569;
// showIntegrity recognises the engine's result by comparing it with these texts, so that result
// must begin with the same wording.
inline constexpr unsigned NoErrors = 4100, HardwareError = 4101, FirmwareError = 4102;
}  // namespace txt

constexpr win32::UINT_PTR kCheckTimer = 1;
constexpr win32::UINT kCheckTimerMs = 250;
// The wait for the self-test polls the queue this often, at most this long.
constexpr win32::DWORD kCheckPollMs = 10;
// With 10 ms between reads this comes to about 150 reads at most.
constexpr win32::DWORD kCheckWaitMs = 1500;

constexpr uint32_t kHardwareHelp = 0x21402, kFirmwareHelp = 0x21403, kNoApNameHelp = 0x2140a;
// Takes the place of four single contexts in SetHelpContext.
constexpr uint32_t kSharedHelp = 0x21409;

using namespace diag;

// The fields that RefreshCheckResults sets back first. Hardware and Firmware stand in no state
// row, so they stay at "not tested" until showIntegrity fills them.
constexpr std::array<int, 7> kResultFields = {
    Driver, DriverUtility, UtilityFirmware, DriverFirmware, DriverHardware, Hardware, Firmware};

// One row of the card-state table: the states it covers (-1 for none), the fields that read "OK"
// and the one that reads "Nicht OK" (0 for none; the others stay "Nicht getestet"), the help
// context (0: unchanged).
struct StateRow {
    std::array<int, 3> states;
    // Places left out are 0, which the loop in RefreshCheckResults skips.
    std::array<int, 5> ok;
    int notOk;
    uint32_t help;
};

constexpr int kNone = -1;
// Each state stands in one row only. State 5, for example, sets Driver, DriverUtility and
// DriverHardware to OK and DriverFirmware to not OK, leaves UtilityFirmware untested, and its help
// 0x21404 ends up as 0x21409.
constexpr StateRow kStateRows[] = {
    {{0, 3, kNone}, {}, Driver, 0},
    {{1, kNone, kNone}, {}, 0, 0},
    {{2, kNone, kNone}, {Driver}, DriverUtility, 0},
    {{4, 12, 13}, {Driver, DriverUtility, DriverFirmware, DriverHardware}, UtilityFirmware, 0},
    {{5, 6, kNone}, {Driver, DriverUtility, DriverHardware}, DriverFirmware, 0x21404},
    {{7, kNone, kNone}, {Driver, DriverUtility, DriverHardware}, DriverFirmware, 0},
    {{8, kNone, kNone}, {Driver, DriverUtility, DriverHardware}, DriverFirmware, 0x21405},
    {{9, kNone, kNone}, {Driver, DriverUtility}, DriverHardware, 0x2140b},
    {{10, kNone, kNone}, {Driver, DriverUtility}, DriverHardware, 0x2140c},
    {{11, kNone, kNone}, {Driver, DriverUtility}, DriverHardware, 0x2140d},
    {{21, kNone, kNone},
     {DriverUtility, DriverFirmware, UtilityFirmware, DriverHardware},
     Driver,
     0x21406},
};
// Every other state: the card works and may be checked.
constexpr StateRow kWorkingRow = {
    {kNone, kNone, kNone},
    {Driver, DriverUtility, DriverFirmware, UtilityFirmware, DriverHardware},
    0,
    0};

// Returns the table's own entry and not a copy, because RefreshCheckResults recognises the working
// row by its address.
const StateRow& rowOf(int state) {
    for (const StateRow& row : kStateRows)
        if (std::find(row.states.begin(), row.states.end(), state) != row.states.end()) return row;
    return kWorkingRow;
}

// An empty prefix is refused because it would match every text, and any result would then pass for
// a hardware error.
bool startsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// The host and the engine are kept by reference and must outlive the page.
CPgDiag::CPgDiag(ToolSheetHost& host, LinkEngine& test)
    : ui::PropertyPage(104, host.resourceLibrary()), host_(host), test_(test) {
    onCommand(CheckNow, win32::BN_CLICKED, [this] { OnCheckNow(); });
    onCommand(Tips, win32::BN_CLICKED, [this] { OnTips(); });
    onCommand(ui::kIdHelp, [this] { OpenToolHelp(host_, kHelpTopic, kSheetHelp); });
    // The timer's id is not looked at, as the check timer is the only one this page starts.
    onMessage(win32::WM_TIMER, [this](win32::WPARAM, win32::LPARAM) -> win32::LRESULT {
        OnCheckTimer();
        return 0;
    });
    // Stops a timer still running when the window goes, so that no tick arrives for it afterwards.
    onMessage(win32::WM_DESTROY, [this](win32::WPARAM w, win32::LPARAM l) -> win32::LRESULT {
        const win32::LRESULT r = defaultProc(win32::WM_DESTROY, w, l);
        win32::KillTimer(hwnd_, timerId_);
        timerId_ = 0;
        return r;
    });
}

void CPgDiag::setField(int id, unsigned textId) {
    win32::SetDlgItemText(hwnd_, id, host_.Text(textId).c_str());
}

win32::BOOL CPgDiag::onInitDialog() {
    ui::PropertyPage::onInitDialog();
    win32::EnableWindow(item(CheckNow), RefreshCheckResults() ? win32::TRUE : win32::FALSE);
    return win32::TRUE;
}

win32::BOOL CPgDiag::onSetActive() {
    PlaceToolPage(*this);
    return ui::PropertyPage::onSetActive();
}

// Apply writes the report here. The cast looks for the report interface on whatever sheet holds
// the page; without it the cast gives null and nothing is written.
win32::BOOL CPgDiag::onApply() {
    if (auto* sheet = dynamic_cast<CardCheckReport*>(this->sheet())) sheet->WriteDiagnosticReport();
    return win32::FALSE;
}

// The fields are cleared first because a row sets only its own ones, and older results would
// otherwise stay beside the new.
uint8_t CPgDiag::RefreshCheckResults() {
    for (int id : kResultFields) setField(id, txt::NotTested);
    win32::SetDlgItemText(hwnd_, Description, "");
    SessionView& session = host_.session();
    session.OpenSession();
    host_.PollCardStatus();
    session.CloseSession();

    const CardStatus& c = host_.card();
    const StateRow& row = rowOf(c.state);
    for (int id : row.ok)
        if (id) setField(id, txt::Ok);
    if (row.notOk) setField(row.notOk, txt::NotOk);
    if (row.help) SetHelpContext(row.help);
    // Every state listed in the table ends here with 0, whatever cardCheckAllowed says, so no
    // self-test starts from it.
    if (&row != &kWorkingRow) {
        win32::SetDlgItemText(hwnd_, Description, c.detailText.c_str());
        return 0;
    }
    if (const AccessPointState& ap = host_.accessPoint(); !ap.nameReceived) {
        win32::SetDlgItemText(hwnd_, Description, ap.note.c_str());
        SetHelpContext(kNoApNameHelp);
    } else {
        win32::SetDlgItemText(hwnd_, Description, c.detailText.c_str());
    }
    return c.cardCheckAllowed ? 1 : 0;
}

// The mapping comes before the store, so helpContext() gives back the shared topic: 0x21404 goes
// in, 0x21409 comes out. A context of 0 turns Tips off.
void CPgDiag::SetHelpContext(uint32_t n) {
    switch (n) {
        case 0x21404:
        case 0x21405:
        case 0x21407:
        case 0x21408:
            n = kSharedHelp;
            break;
        default:
            break;
    }
    helpContext_ = n;
    win32::EnableWindow(item(Tips), n ? win32::TRUE : win32::FALSE);
}

void CPgDiag::OnTips() {
    OpenToolHelp(host_, "", helpContext_);
}

// Polls once more before the test, as the card's state may have changed since the button was
// enabled.
void CPgDiag::OnCheckNow() {
    if (!RefreshCheckResults()) return;
    // Must follow the refresh, whose SetHelpContext may enable Tips. Both buttons stay off until
    // OnCheckTimer has shown the result, so no second check starts in between.
    win32::EnableWindow(item(CheckNow), win32::FALSE);
    win32::EnableWindow(item(Tips), win32::FALSE);
    SessionView& session = host_.session();
    session.OpenSession();
    test_.SetTestState(Diagnosing);
    // The engine ends the test when its record comes or after its own limit;
    // a wait of our own bounds it when the reads fail or the clock stalls.
    const win32::DWORD start = win32::GetTickCount();
    while (test_.GetTestState() != Done) {
        // The unsigned difference survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 gives
        // 0x20, 32 ms. A non-zero read ends the wait at once.
        if (test_.ReadMessageQueue() != 0 || win32::GetTickCount() - start >= kCheckWaitMs) break;
        if (test_.GetTestState() != Done) win32::Sleep(kCheckPollMs);
    }
    // Forced to Done so that the timer's tick goes on to the result; otherwise it would start
    // itself again for as long as the engine stays unfinished.
    if (test_.GetTestState() != Done) test_.SetTestState(Done);
    session.CloseSession();
    StartCheckTimer();
}

void CPgDiag::StartCheckTimer() {
    timerId_ = StartToolTimer(host_, hwnd_, kCheckTimer, kCheckTimerMs);
}

// The timer is killed before the work, so ticks do not pile up behind a slow poll; it is started
// again only while the test is not Done.
void CPgDiag::OnCheckTimer() {
    win32::KillTimer(hwnd_, timerId_);
    timerId_ = 0;
    SessionView& session = host_.session();
    session.OpenSession();
    host_.PollCardStatus();
    test_.ReadMessageQueue();
    session.CloseSession();
    if (test_.GetTestState() != Done) {
        StartCheckTimer();
        return;
    }
    // showIntegrity runs after this and relies on diagnoseText still holding the result in Idle.
    test_.SetTestState(Idle);
    // Written before showIntegrity, which may replace it with the access point's note or the
    // timeout text.
    win32::SetDlgItemText(hwnd_, Description, host_.card().detailText.c_str());
    showIntegrity();
    win32::EnableWindow(item(CheckNow), win32::TRUE);
    // Tips was off only while the test ran.
    win32::EnableWindow(item(Tips), helpContext_ ? win32::TRUE : win32::FALSE);
}

void CPgDiag::showIntegrity() {
    const std::string& result = test_.diagnoseText();
    // "No errors" must match as a whole, while the two errors need only match at the start, so
    // details may follow them.
    if (result == host_.Text(txt::NoErrors)) {
        setField(Hardware, txt::Ok);
        setField(Firmware, txt::Ok);
        if (const AccessPointState& ap = host_.accessPoint(); !ap.nameReceived) {
            win32::SetDlgItemText(hwnd_, Description, ap.note.c_str());
            SetHelpContext(kNoApNameHelp);
        } else {
            SetHelpContext(kPageHelp);
        }
    } else if (startsWith(result, host_.Text(txt::HardwareError))) {
        // Firmware keeps the "not tested" it got from the refresh before the test.
        setField(Hardware, txt::NotOk);
        SetHelpContext(kHardwareHelp);
    } else if (startsWith(result, host_.Text(txt::FirmwareError))) {
        setField(Hardware, txt::Ok);
        setField(Firmware, txt::NotOk);
        SetHelpContext(kFirmwareHelp);
    } else {
        // No result: the test timed out or never started. The self-test
        // stopped the card; without the record nobody has restarted it. (The
        // check's own session end has lifted its block already.)
        setField(Hardware, txt::NotOk);
        setField(Firmware, txt::NotOk);
        win32::SetDlgItemText(hwnd_, Description, host_.Text(txt::CheckTimedOut).c_str());
        SessionView& session = host_.session();
        // Opened anew, because OnCheckTimer has closed its session before this call.
        session.OpenSession();
        if (session.blockSent()) session.Action(UIL_ACT_UNBLOCK);
        session.Action(UIL_ACT_APPLY);
        session.CloseSession();
    }
}

}  // namespace monitor
