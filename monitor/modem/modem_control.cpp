/*
 * Links the modem socket to the tray icon and the status text. CreateModemControl makes the socket
 * and loads the list; after that UpdateModemState turns a new modem state into icons and text ids,
 * and ShowModemIcon, called repeatedly, draws and blinks them. Display work waits until the main
 * window exists and controls the modem. Without a socket the requests do nothing and the searches
 * return 0.
 */
#include "monitor/modem/modem_control.h"

#include "monitor/main_window.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

constexpr unsigned kModemSwitch = 1512, kSpeedWord = 1964, kModemFailed = 4007;
constexpr uint16_t kModemWarning = 0x0008;
constexpr const char* kScanList = "scanlist.txt";

// A blinkIcon of -1 means a steady icon, and a text id of 0 means no text.
struct StateDisplay {
    int icon, blinkIcon;
    unsigned statusText, trayText;
};
// By modem state 1 to 5; -1 is no icon.
constexpr StateDisplay kDisplay[] = {
    {-1, -1, 0, 0}, {2, 1, 1951, 1961}, {3, 1, 1952, 1959}, {4, -1, 1953, 1962}, {1, 0, 1966, 1965},
};

}  // namespace

ModemControl::~ModemControl() = default;

bool ModemControl::active() const {
    const MainWindow* tray = host_->mainWindow();
    return tray && tray->ownModemControl();
}

int ModemControl::CreateModemControl() {
    if (host_->Text(kModemSwitch) == "FALSE") return 1;
    socket_ = std::make_unique<modem::CModemSocket>(host_->programFolder() + "\\" + kScanList, [] {
        return static_cast<int32_t>(win32::crtTime());
    });
    // When this fails loaded_ is still false, so the cleanup drops the socket without saving over
    // the list file.
    if (!socket_->Create()) {
        DestroyModemControl();
        return 0;
    }
    socket_->LoadModemList();
    loaded_ = true;
    return 1;
}

void ModemControl::DestroyModemControl() {
    if (!socket_) return;
    // A control that never loaded the list must not empty the file.
    if (loaded_) socket_->SaveModemList();
    socket_.reset();
    loaded_ = false;
}

std::string ModemControl::speedSuffix() const {
    if (shownSpeed_ <= 0) return {};
    return " " + host_->Text(kSpeedWord) + " " + std::to_string(shownSpeed_);
}

void ModemControl::SetModemDisplay(int icon, int blinkIcon, unsigned statusTextId,
                                   unsigned trayTextId) {
    icon_ = icon;
    blinkIcon_ = blinkIcon;
    trayTextId_ = trayTextId;
    changed_ = true;
    // Without an active main window the old status text stays, though the icons and the tray text
    // id are already taken over.
    if (active())
        statusText_ = (statusTextId ? host_->Text(statusTextId) : std::string()) + speedSuffix();
}

void ModemControl::UpdateModemState() {
    if (!socket_ || !active()) return;
    const int state = socket_->modemState;
    if (state < 1 || state > 5 || state == lastShown_) return;
    lastShown_ = state;
    // The speed must be set before SetModemDisplay, which appends it to the status text. Any state
    // but 4 clears it.
    shownSpeed_ = state == 4 ? socket_->modemSpeed : 0;
    const StateDisplay& d = kDisplay[state - 1];
    SetModemDisplay(d.icon, d.blinkIcon, d.statusText, d.trayText);
}

void ModemControl::ShowModemIcon() {
    if (!active()) return;
    MainWindow* tray = host_->mainWindow();
    const std::string text =
        (trayTextId_ ? host_->Text(trayTextId_) : std::string()) + speedSuffix();
    if (changed_) {
        changed_ = false;
        blinkPhase_ = 0;
        tray->SetModemIcon(icon_, text);
    } else if (icon_ >= 0) {
        // A change is drawn with phase 0, so the main icon shows for two calls before the first
        // blink. State 2 gives icons 2, 2, 1, 2, 1 and so on.
        if (blinkIcon_ < 0 || blinkPhase_ != 1) {
            blinkPhase_ = 1;
            tray->SetModemIcon(icon_, text);
        } else {
            blinkPhase_ = 0;
            tray->SetModemIcon(blinkIcon_, text);
        }
    }
}

void ModemControl::RequestStatus() {
    if (socket_) socket_->RequestStatus(-1);
}

// The callers have checked socket_, which is used here without a test.
void ModemControl::reportFailure() {
    if (!socket_->socketError) return;
    host_->Warn(kModemWarning, host_->Text(kModemFailed));
}

void ModemControl::RequestConnect() {
    if (!socket_) return;
    socket_->RequestConnect(-1, nullptr);
    reportFailure();
}

void ModemControl::RequestDisconnect() {
    if (!socket_) return;
    socket_->RequestDisconnect(-1);
    reportFailure();
}

void ModemControl::BeginNameSearch(const std::string& name) {
    if (socket_) socket_->BeginNameSearch(name);
}

int ModemControl::IsNameFound(const std::string& name) {
    return socket_ ? socket_->IsNameFound(name) : 0;
}

int ModemControl::SearchStep(const std::string& name, int seen) {
    return socket_ ? socket_->SearchStep(name, seen) : 0;
}

int ModemControl::FindModemKind(const std::string& name) {
    if (!socket_) return 0;
    const modem::ModemEntry* e = socket_->list.Find(name);
    const int kind = e ? e->kind : 0;
    // An unknown name or another kind sets the address to 0, so an earlier match does not linger.
    socket_->currentModemAddress = kind == modem::kKindHb4100 ? e->address() : 0;
    return kind;
}

}  // namespace monitor
