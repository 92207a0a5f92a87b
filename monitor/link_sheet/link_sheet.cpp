/*
 * Drives the link-test engine from a window timer and shows its state in a status area above the
 * tabs. The constructor polls the card and either offers the search for a station or goes straight
 * to the test pages. Each tick then polls the card, reads the engine's messages, does pending log
 * work and sends a search or test frame as the engine's state asks. The log page and the log
 * writer share one settings object, so what the page sets takes effect at the next tick. Polls and
 * frames lie between OpenSession and CloseSession.
 */
#include "monitor/link_sheet/link_sheet.h"

#include <string>

#include "monitor/display.h"
#include "monitor/log/log_info_dlg.h"
#include "monitor/texts.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"

namespace monitor {

namespace {

constexpr unsigned kCaption = 2562, kTitleCaption = 1956, kActionText = 2589, kSheetIcon = 3000;
constexpr int kActionWidth = 130;
constexpr win32::UINT kLinkTimer = 1;
constexpr int kQualityText = 2006, kChannelValue = 2003, kTestName = 2005, kLogIcon = 2018;
constexpr const char* kHelpTopic = "cs_stat.htm";
// An access point reports this address while it has none to give.
constexpr Mac kPlaceholderBssid{0x44, 0x44, 0x78, 0x34, 0x34, 0x78};

// The status area above the tabs, in the sheet's client pixels.
struct StatusControl {
    int id;
    int x, y, cx, cy;
    // Added to WS_CHILD and WS_VISIBLE when the control is created.
    win32::DWORD style;
};
// Captions end where their values begin: 2001 starts at x 100 and is 80 wide, so 2004 starts at
// 180. The three animation icons adjoin in the same way, 525 + 32 = 557 and 557 + 32 = 589.
constexpr StatusControl kStatusControls[] = {
    {2000, 10, 3, 60, 15, win32::SS_LEFT},      {2003, 60, 3, 30, 15, win32::SS_LEFT},
    {2001, 100, 3, 80, 15, win32::SS_LEFT},     {2004, 180, 3, 200, 15, win32::SS_LEFT},
    {2002, 100, 18, 80, 15, win32::SS_LEFT},    {2005, 180, 18, 200, 15, win32::SS_LEFT},
    {2006, 525, 43, 100, 15, win32::SS_CENTER}, {2015, 525, 11, 32, 32, win32::SS_ICON},
    {2016, 557, 11, 32, 32, win32::SS_ICON},    {2017, 589, 11, 32, 32, win32::SS_ICON},
    {2018, 485, 11, 31, 29, win32::SS_ICON},
};

}  // namespace

Clinksheet::Clinksheet(ToolSheetHost& host, LinkEngine& test, win32::HWND parent)
    : CStelSheet(host, kCaption, parent, 0),
      host_(host),
      test_(test),
      selection_(*this),
      results_(*this),
      log_(host_, settings_),
      history_(*this),
      settings_(InitialLogSettings(host_, kLinkLogKind)),
      linkLog_(host_, test, settings_, [this] { return PromptLogComment(host_, hwnd_); }) {
    addHeaderFlags(win32::PSH_HASHELP);
    icon_ = host_.Icon(kSheetIcon);
    log_.SetPosition(kToolPageX, kToolPageY);
    log_.UpdateLogButton();
    SessionView& session = host_.session();
    // The port status decides below which pages the sheet starts with, so the card is polled here,
    // before there is a window or a timer.
    session.OpenSession();
    host_.PollCardStatus();
    host_.ReadConfigSnapshot();
    session.CloseSession();
    const uint16_t port = host_.card().portStatus;
    // In these two states a station has to be searched for and chosen first, so the engine stays
    // idle. In any other state the current BSSID is the partner and the first tick already sends a
    // test frame.
    if (port == 2 || port == 3) {
        addPage(&selection_);
        test_.SetTestState(Idle);
    } else {
        AddTestPages();
        test_.setCurrentStation(0);
        // Slot and partner_ get the same address, and partnerSlot_ starts at 0, so the first check
        // in EverySecond sees a change only if the BSSID has really changed since.
        test_.station(0).mac = partner_ = host_.card().currentBssid;
        test_.SetTestState(TestRunning);
    }
}

Clinksheet::~Clinksheet() = default;

// The three pages come and go together, which lets resultsShown() ask for the results page alone.
void Clinksheet::AddTestPages() {
    addPage(&results_);
    addPage(&history_);
    addPage(&log_);
}

// Only takes the pages out of the sheet. The page objects are members and can be added again.
void Clinksheet::RemoveTestPages() {
    removePage(&results_);
    removePage(&history_);
    removePage(&log_);
}

void Clinksheet::ToggleLogButton() {
    log_.ToggleLogging();
    log_.UpdateLogButton();
}

win32::BOOL Clinksheet::onInitDialog() {
    const win32::BOOL result = CStelSheet::onInitDialog();
    ShowItem(win32::IDOK, false);
    // With OK hidden, the Apply button serves as the sheet's action button. Tick passes it to the
    // log page, which keeps it up to date.
    SetItemText(win32::ID_APPLY_NOW, host_.Text(kActionText));
    SetItemWidth(win32::ID_APPLY_NOW, kActionWidth);
    send(win32::WM_SETICON, win32::ICON_BIG, reinterpret_cast<win32::LPARAM>(icon_));
    win32::SetWindowText(hwnd_, ToolSheetTitle(host_, host_.Text(kTitleCaption)).c_str());
    // Has to come before AttachIcons, which is given the ids of three controls created here.
    CreateStatusControls();
    anim_.AttachIcons(hwnd_, 2015, 2016, 2017, 3);
    SetDisplayThresholds(host_.display(), 15, 25);
    StartLinkTimer();
    return result;
}

void Clinksheet::CreateStatusControls() {
    // A static control made by CreateWindowEx starts with the system font, so each one is given
    // the sheet's own.
    font_ = reinterpret_cast<win32::HFONT>(send(win32::WM_GETFONT));
    for (const StatusControl& c : kStatusControls) {
        win32::HWND h = win32::CreateWindowEx(
            0, win32::WC_STATIC, "", win32::WS_CHILD | win32::WS_VISIBLE | c.style, c.x, c.y, c.cx,
            c.cy, hwnd_, reinterpret_cast<win32::HMENU>(static_cast<intptr_t>(c.id)), nullptr,
            nullptr);
        win32::SendMessage(h, win32::WM_SETFONT, reinterpret_cast<win32::WPARAM>(font_), 0);
    }
    win32::SetWindowText(item(2000), (host_.Text(sid::Channel) + " :").c_str());
    win32::SetWindowText(item(2001), (host_.Text(sid::ThisStation) + ":").c_str());
    win32::SetWindowText(item(2002), (host_.Text(sid::TestStation) + ":").c_str());
    SetNumberText(item(kChannelValue), "%ld", host_.card().channel);
    win32::SetWindowText(item(2004), host_.card().ownName.c_str());
    win32::SetWindowText(item(kTestName), test_.current().name.data());
}

void Clinksheet::StartLinkTimer() {
    // The id is kept for KillTimer. A timer that cannot be set is reported to the user with an
    // error box, not to the caller.
    timerId_ = static_cast<win32::UINT>(StartToolTimer(host_, hwnd_, kLinkTimer, timerPeriod_));
}

win32::LRESULT Clinksheet::windowProc(win32::UINT message, win32::WPARAM wParam,
                                      win32::LPARAM lParam) {
    switch (message) {
        case win32::WM_TIMER:
            // Timers with another id go on to the base class.
            if (wParam == kLinkTimer) {
                Tick();
                return 0;
            }
            break;
        // The base class handles the message first. LogSheetClosing then ends the log session if a
        // mode is set, and saves the interval.
        case win32::WM_DESTROY: {
            const win32::LRESULT r = CStelSheet::windowProc(message, wParam, lParam);
            win32::KillTimer(hwnd_, timerId_);
            LogSheetClosing(host_, settings_);
            return r;
        }
        case win32::WM_HELP: {
            const ui::PropertyPage* active = activePage();
            if (active == &results_)
                OpenHelp(kHelpTopic, 0x21200);
            else if (active == &history_)
                OpenHelp(kHelpTopic, 0x21210);
            else if (active == &selection_)
                OpenHelp(kHelpTopic, 0x20099);
            else if (active == &log_)
                OpenHelp(kHelpTopic, 0x21100);
            // The message counts as handled even when none of the four pages is active and no help
            // was opened.
            return win32::TRUE;
        }
        default:
            break;
    }
    return CStelSheet::windowProc(message, wParam, lParam);
}

// A message loop run during the tick could dispatch WM_TIMER again, hence the stopped timer. As
// the period starts anew at the end, ticks lie 250 ms plus the tick's own duration apart.
void Clinksheet::Tick() {
    // No tick runs inside another: the timer is set again at the end.
    win32::KillTimer(hwnd_, timerId_);
    SessionView& session = host_.session();
    session.OpenSession();
    host_.PollCardStatus();
    host_.ReadConfigSnapshot();
    test_.ReadMessageQueue();
    // The log's pending header, end or reset comes first, logging or not.
    linkLog_.ProcessPending();
    // A record for the old partner at once.
    if (host_.TakeStationChanged()) {
        if (settings_.started) {
            // Sets the counter to a whole interval in ticks, four to the second: an interval of 2
            // gives 8. The 64-bit factor keeps the product from overflowing in 32 bits.
            autoLogCounter_ = uint64_t{4} * settings_.interval;
            linkLog_.LinkLogTick(ticks_, autoLogCounter_);
        }
    }
    // A search is given two ticks.
    if (test_.GetTestState() == Searching) {
        // After two frames the count stays at 2 and nothing more is sent until the engine leaves
        // the Searching state, which clears the count for the next search.
        if (searchCount_ < 2) {
            test_.SendSearchFrame();
            ++searchCount_;
        }
    } else {
        searchCount_ = 0;
    }
    if (test_.GetTestState() == SearchTimedOut) {
        if (activePage() == &selection_) selection_.FillStationList();
        // Back to Idle even when another page is active, so the end of a search is handled once.
        test_.SetTestState(Idle);
    }
    // A refused frame skips everything in this block, so the log, history and display count frames
    // sent, not time passed.
    if (test_.GetTestState() == TestRunning && test_.SendTestFrame() == 0) {
        if (settings_.started) linkLog_.LinkLogTick(ticks_, autoLogCounter_);
        // The log tick above gets the count before this increment, so its first tick is 0. The
        // history moves on after every fourth sent frame.
        if (++ticks_ % 4 == 0) {
            test_.HistoryStep();
            if (activePage() == &history_) history_.DrawHistory();
        }
        if (++displayCount_ >= 4) {
            displayCount_ = 0;
            EverySecond();
        }
    }
    session.CloseSession();
    // Also after a failed test frame, so the sheet keeps testing.
    anim_.Animate(host_, host_.accessPoint(), host_.card().trayKind, test_.current().overallClass);
    log_.ApplyLogButton(item(win32::ID_APPLY_NOW), test_.GetTestState() == TestRunning);
    log_.UpdateLogIcon(item(kLogIcon));
    if (activePage() == &selection_) selection_.TakeFocus();
    StartLinkTimer();
}

void Clinksheet::EverySecond() {
    LinkTestStation& s = test_.current();
    const uint16_t port = host_.card().portStatus;
    // The status poll writes the BSSID into slot 0 on every tick, so the
    // change shows against the address tested at the last check.
    if (partnerSlot_ != test_.currentStation()) {
        partnerSlot_ = test_.currentStation();
        // Choosing another station is no change of access point, so the address to compare with
        // moves along with the slot.
        partner_ = s.mac;
    }
    // A differing BSSID counts only in these two port states.
    if (partner_ != host_.card().currentBssid && (port == 4 || port == 5)) {
        // The access point changed: a record for the old one.
        if (settings_.started) {
            settings_.blink = true;
            linkLog_.WriteLinkRecord();
        }
        // The placeholder is not taken over, so partner_ keeps its address until a real one is
        // reported.
        if (host_.card().currentBssid != kPlaceholderBssid)
            s.mac = partner_ = host_.card().currentBssid;
    }
    SetTextIfChanged(item(kTestName), s.name.data());
    SetNumberText(item(kChannelValue), "%ld", host_.card().channel);
    if (activePage() == &results_) results_.RefreshResults(test_.replySeen());
    // Class 0 stands for no rating, and without a reply there is nothing to rate. In both cases
    // the text is blank.
    const bool showQuality = test_.replySeen() && s.overallClass != 0;
    SetTextIfChanged(item(kQualityText),
                     showQuality ? QualityClassText(host_, s.overallClass) : "");
}

}  // namespace monitor
