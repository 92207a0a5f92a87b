// The desktop and its one message queue: posting, taking in Windows' order,
// coalesced timers and the modal loop every modal thing runs.
#include <algorithm>

#include "platform/ui/model.h"
#include "platform/ui/snapshot.h"
#include "platform/win32/ansi_case.h"

namespace ui {

namespace {
// Holds the current desktop and runs its message queue, with the Win32 calls for posting,
// fetching, dispatching and timing built on it. Posts and timer expiries record their data in the
// desktop's Impl and wake whoever waits; take then picks the next message, trying posted ones, the
// quit, input, painting and timers in that order. Paint and timer messages are not stored but made
// on demand from a window's invalid flag or a due timer entry. The free functions reach the shared
// state through model(). Fetching calls that may have to wait need a scheduler task, and late
// callbacks first check that their desktop is still current.
Desktop* gCurrent = nullptr;
std::unique_ptr<Desktop> gDefault;

bool inRange(UINT m, UINT first, UINT last) {
    return (first == 0 && last == 0) || (m >= first && m <= last);
}

// Milliseconds of the scheduler's clock cut to 32 bits, so the value wraps after about 49.7 days;
// without a scheduler it is 0.
DWORD tickNow() {
    sched::Scheduler* s = sched::Scheduler::currentOrNull();
    return s ? static_cast<DWORD>(s->now() / sched::ms(1)) : 0;
}

bool isKeyMessage(UINT m) {
    return m >= WM_KEYDOWN && m <= WM_SYSKEYDOWN;
}
}  // namespace

uint32_t Desktop::Impl::processTokens = 0x100;

Desktop::Desktop() : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    gCurrent = this;
}

Desktop::~Desktop() {
    // Let framework objects and procedures see nothing more of us.
    impl_->bus.reset();
    impl_->pendingReplies.clear();
    impl_->timers.clear();
    // Another desktop may be current by now. When current() replaces gDefault, the new desktop's
    // constructor sets gCurrent before the old one is destroyed, and the old one must not clear
    // it.
    if (gCurrent == this) gCurrent = nullptr;
}

Desktop& Desktop::current() {
    if (!gCurrent) gDefault = std::make_unique<Desktop>();
    return *gCurrent;
}

Desktop* Desktop::currentOrNull() {
    return gCurrent;
}

Desktop::Impl& model() {
    return Desktop::current().impl();
}

void Desktop::setScreenSize(int width, int height) {
    impl_->screenW = width;
    impl_->screenH = height;
}

bool Desktop::joinMachine(const std::filesystem::path& dir) {
    Impl* desk = impl_.get();
    sched::Scheduler* cpu = &sched::Scheduler::current();
    auto bus = BroadcastBus::join(dir, [desk, cpu](uint32_t message, uint32_t w, uint32_t l) {
        // The bus callback only posts a task, so the queue is touched from the scheduler. The
        // desktop may be gone or replaced by the time the task runs, hence the comparison before
        // desk is used.
        cpu->post([desk, message, w, l] {
            if (!Desktop::currentOrNull() || &Desktop::currentOrNull()->impl() != desk) return;
            for (HWND h : desk->topLevel)
                desk->post(MSG{h, message, w, static_cast<LPARAM>(l), 0, {}}, false);
        });
    });
    if (!bus) return false;
    impl_->bus = std::move(bus);
    impl_->machineDir = dir;
    return true;
}

void Desktop::shutdown() {
    impl_->shutdown = true;
    impl_->wake();
}

bool Desktop::isShutDown() const {
    return impl_->shutdown;
}

std::vector<HWND> Desktop::topLevelWindows() const {
    return impl_->topLevel;
}

HWND Desktop::findTopLevel(const std::string& caption) const {
    for (HWND h : impl_->topLevel)
        if (Window* w = impl_->window(h); w && w->text == caption && (w->style & WS_VISIBLE))
            return h;
    return nullptr;
}

HWND Desktop::activeModal() const {
    for (auto it = impl_->modalStack.rbegin(); it != impl_->modalStack.rend(); ++it)
        if (impl_->window(*it)) return *it;
    return nullptr;
}

const std::vector<MessageBoxRecord>& Desktop::messageBoxes() const {
    return impl_->boxes;
}
const std::vector<FileDialogRecord>& Desktop::fileDialogs() const {
    return impl_->files;
}
const std::vector<PopupMenuRecord>& Desktop::popupMenus() const {
    return impl_->popups;
}
const std::vector<HelpCall>& Desktop::helpCalls() const {
    return impl_->help;
}
const std::vector<ShellCall>& Desktop::shellCalls() const {
    return impl_->shell;
}
const std::vector<UINT>& Desktop::beeps() const {
    return impl_->beeps;
}
std::vector<TrayIcon> Desktop::trayIcons() const {
    return impl_->tray;
}
uint64_t Desktop::refusedInput() const {
    return impl_->refused;
}

void Desktop::setMessageBoxResponder(std::function<Reply(const MessageBoxRecord&)> r) {
    impl_->boxResponder = std::move(r);
}
void Desktop::setPopupMenuResponder(std::function<Reply(const PopupMenuRecord&)> r) {
    impl_->menuResponder = std::move(r);
}
void Desktop::setFileDialogResponder(std::function<FileReply(const FileDialogRecord&)> r) {
    impl_->fileResponder = std::move(r);
}
void Desktop::setHelpResult(bool ok) {
    impl_->helpOk = ok;
}
void Desktop::setShellExecuteResult(int result) {
    impl_->shellResult = result;
}
void Desktop::setTimersFail(bool fail) {
    impl_->timersFail = fail;
}
void Desktop::setChangeListener(std::function<void()> listener) {
    impl_->listener = std::move(listener);
}
void Desktop::addChangeWatcher(std::function<void()> watcher) {
    impl_->watchers.push_back(std::move(watcher));
}

// ---- handles

Window* Desktop::Impl::window(HWND h) {
    auto it = windows.find(tokenOf(h));
    return it == windows.end() ? nullptr : it->second.get();
}

// window() still finds a window that is being destroyed; this lookup does not, so PostMessage and
// SetTimer refuse such a handle.
Window* Desktop::Impl::liveWindow(HWND h) {
    Window* w = window(h);
    return w && !w->destroying ? w : nullptr;
}

Menu* Desktop::Impl::menu(HMENU h) {
    auto it = menus.find(tokenOf(h));
    return it == menus.end() ? nullptr : &it->second;
}

GdiObject* Desktop::Impl::gdiObject(HGDIOBJ h) {
    auto it = gdi.find(tokenOf(h));
    return it == gdi.end() ? nullptr : &it->second;
}

IconObject* Desktop::Impl::icon(HICON h) {
    auto it = icons.find(tokenOf(h));
    return it == icons.end() ? nullptr : &it->second;
}

void Desktop::Impl::changed() {
    ++version;
    if (listener) listener();
    for (const auto& watcher : watchers) watcher();
}

void Desktop::Impl::scheduleReply(sched::Nanos after, std::function<void()> act) {
    auto t = std::make_unique<sched::Timer>();
    Impl* desk = this;
    // The routine may run after the desktop went; it then does nothing.
    t->set(
        after,
        [desk, act = std::move(act)] {
            if (Desktop::currentOrNull() && &Desktop::currentOrNull()->impl() == desk) act();
        },
        sched::Level::Passive, 0, "scripted user");
    pendingReplies.push_back(std::move(t));
}

// ---- the queue

void Desktop::Impl::post(MSG m, bool isInput) {
    // Time and cursor are stamped here over whatever the message held, so callers can leave both
    // fields empty.
    m.time = tickNow();
    m.pt = cursor;
    (isInput ? input : posted).push_back(m);
    wake();
}

bool Desktop::Impl::take(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    auto matches = [&](const MSG& m) {
        if (!inRange(m.message, first, last)) return false;
        if (!filter) return true;
        return m.hwnd == filter || IsChild(filter, m.hwnd);
    };
    for (auto it = posted.begin(); it != posted.end(); ++it)
        if (matches(*it)) {
            *out = *it;
            if (remove) posted.erase(it);
            lastMessageTime = out->time;
            return true;
        }
    // Matching posted messages come out before the quit, so work queued ahead of it still runs.
    // This is a flag, not a count: two PostQuitMessage calls before a fetch yield one WM_QUIT with
    // the later code. A fetch with a window filter does not get it.
    if (quitPending && !filter && inRange(WM_QUIT, first, last)) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, tickNow(), cursor};
        if (remove) quitPending = false;
        return true;
    }
    for (auto it = input.begin(); it != input.end(); ++it) {
        MSG m = *it;
        // Keyboard input without a window gets its target only now, so a focus change made while
        // handling one key sends the following keys to the new window.
        if (!m.hwnd && isKeyMessage(m.message)) m.hwnd = focus;
        if (!m.hwnd) {
            // Input that still has no window is dropped and counted. Erasing invalidates the
            // iterator, so the search starts over in a fresh call; a peek merely skips the entry.
            if (remove) {
                input.erase(it);
                ++refused;
                return take(out, filter, first, last, remove);
            }
            continue;
        }
        if (matches(m)) {
            *out = m;
            if (remove) input.erase(it);
            lastMessageTime = out->time;
            return true;
        }
    }
    // The invalid flag is left set even when remove is asked for. A loop that takes this message
    // without dispatching it will get it again until something clears the flag.
    if (inRange(WM_PAINT, first, last))
        for (auto& [token, w] : windows)
            if (w->invalid && !w->destroying && IsWindowVisible(w->handle) &&
                (!filter || w->handle == filter || IsChild(filter, w->handle))) {
                *out = MSG{w->handle, WM_PAINT, 0, 0, tickNow(), cursor};
                return true;
            }
    if (inRange(WM_TIMER, first, last)) {
        TimerEntry* best = nullptr;
        // The timer that fell due first wins, so a fast one cannot starve a slow one: of orders 7
        // and 9, 7 goes out, and its next expiry gets a number above 9.
        for (auto& t : timers)
            if (t->due && (!filter || t->hwnd == filter || IsChild(filter, t->hwnd)) &&
                (!best || t->dueOrder < best->dueOrder))
                best = t.get();
        if (best) {
            *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc),
                       tickNow(),  cursor};
            if (remove) best->due = false;
            return true;
        }
    }
    return false;
}

bool Desktop::Impl::getMessage(MSG* out, HWND filter, UINT first, UINT last) {
    for (;;) {
        if (shutdown) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, 0, cursor};
            return false;
        }
        if (take(out, filter, first, last, true)) return out->message != WM_QUIT;
        if (!sched::Scheduler::inTask()) {
            sched::Scheduler::current().fault("a message loop runs outside a task");
            *out = MSG{nullptr, WM_QUIT, 0, 0, 0, cursor};
            return false;
        }
        queueEvent.wait();
    }
}

// Returns true once done() holds, and false when shutdown, a quit or a wait outside a task cut the
// loop short.
bool Desktop::Impl::modalLoop(const std::function<bool()>& done,
                              const std::function<void()>& onIdle) {
    MSG m;
    while (!done()) {
        if (shutdown) return false;
        if (!take(&m, nullptr, 0, 0, true)) {
            if (onIdle) onIdle();
            // onIdle may have finished the loop or queued something, so both are tested again;
            // otherwise the loop could go to sleep with work waiting.
            if (done()) break;
            if (!take(&m, nullptr, 0, 0, true)) {
                if (!sched::Scheduler::inTask()) {
                    sched::Scheduler::current().fault("a modal loop runs outside a task");
                    return false;
                }
                queueEvent.wait();
                continue;
            }
        }
        if (m.message == WM_QUIT) {
            // Every enclosing loop has to see the quit too.
            quitPending = true;
            quitCode = static_cast<int>(m.wParam);
            wake();
            return false;
        }
        HWND dialog = nullptr;
        // Climbs from the target to the first window that is not a child. A dialog that is itself
        // a child is passed over, so keys in a page go to the dialog around it. Stopping there
        // matters because GetParent also returns owners, and a popup's keys must not go to the
        // dialog that owns it.
        for (HWND h = m.hwnd; h; h = GetParent(h)) {
            Window* w = window(h);
            if (!w) break;
            if (w->kind == Builtin::Dialog && !(w->style & WS_CHILD)) {
                dialog = h;
                break;
            }
            if (!(w->style & WS_CHILD)) break;
        }
        if (dialog && IsDialogMessage(dialog, &m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return true;
}

}  // namespace ui

// ---- the Win32 calls

namespace win32 {

using ui::model;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& m = model();
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : m.topLevel) m.post(MSG{h, message, wParam, lParam, 0, {}}, false);
        // Registered messages reach the machine's other processes too.
        if (m.bus && message >= 0xC000)
            m.bus->send(message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
        return TRUE;
    }
    if (hwnd && !m.liveWindow(hwnd)) return FALSE;
    m.post(MSG{hwnd, message, wParam, lParam, 0, {}}, false);
    return TRUE;
}

BOOL PostThreadMessage(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
    model().post(MSG{nullptr, message, wParam, lParam, 0, {}}, false);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    auto& m = model();
    m.quitPending = true;
    m.quitCode = exitCode;
    m.wake();
}

BOOL GetMessage(MSG* msg, HWND filter, UINT first, UINT last) {
    if (!msg) return -1;
    // Fetching may have to wait, which needs a task, so outside one the call fails with -1.
    // PeekMessage has no such test because it does not wait.
    if (!sched::Scheduler::inTask()) return -1;
    return model().getMessage(msg, filter, first, last) ? TRUE : FALSE;
}

BOOL PeekMessage(MSG* msg, HWND filter, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    return model().take(msg, filter, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage() {
    auto& m = model();
    MSG probe;
    if (m.take(&probe, nullptr, 0, 0, false)) return TRUE;
    if (!sched::Scheduler::inTask()) return FALSE;
    m.queueEvent.wait();
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    // The stand-in's keyboard carries the character in the scan-code byte.
    const auto ch = static_cast<unsigned char>((static_cast<uintptr_t>(msg->lParam) >> 16) & 0xFF);
    if (ch == 0) return FALSE;
    auto& m = model();
    // Goes to the front of the posted messages, so the character is handled ahead of those already
    // waiting and, since take tries posted before input, before the next key.
    m.posted.push_front(MSG{msg->hwnd, WM_CHAR, ch, msg->lParam, msg->time, msg->pt});
    m.wake();
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    auto& m = model();
    const UINT id = msg->message;
    const bool input = (id >= WM_KEYDOWN && id <= WM_SYSKEYDOWN && id != WM_CHAR) ||
                       (id >= WM_MOUSEMOVE && id <= WM_RBUTTONDBLCLK) || id == ui::UIM_COMBOPICK ||
                       id == ui::UIM_TABPICK || id == ui::UIM_SCROLL || id == ui::UIM_MENUBAR ||
                       id == ui::UIM_LISTACTIVATE || id == ui::UIM_ACTIVATE || id == ui::UIM_MOVE ||
                       id == ui::UIM_SYSMENU;
    // Refused input is counted and dropped here, before it can raise the window or reach its
    // procedure.
    if (input && !ui::inputAllowed(msg->hwnd)) {
        ++m.refused;
        return 0;
    }
    if (id == WM_LBUTTONDOWN || id == WM_RBUTTONDOWN) {
        // A click raises and activates the window it lands in, as the mouse does.
        ui::raiseAndActivate(ui::topLevelOf(msg->hwnd));
    }
    if (id == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    const LRESULT r = SendMessage(msg->hwnd, id, msg->wParam, msg->lParam);
    // The procedure may have destroyed the window, so it is looked up again. Clearing the flag
    // stops take from making the same WM_PAINT over and over.
    if (id == WM_PAINT)
        if (ui::Window* w = m.window(msg->hwnd)) w->invalid = false;
    return r;
}

DWORD GetMessageTime() {
    return model().lastMessageTime;
}

UINT RegisterWindowMessage(const char* name) {
    if (!name || !*name) return 0;
    const std::string key = win32::upperAnsi(name);
    auto& m = model();
    auto it = m.registeredMessages.find(key);
    if (it != m.registeredMessages.end()) return it->second;
    UINT id = 0;
    // On a joined machine the number must agree between processes, because the bus carries the
    // number and not the name. A result of 0 is not cached, so a later call asks again.
    if (m.machineDir) {
        id = ui::machineMessageNumber(*m.machineDir, name);
        if (!id) return 0;
    } else {
        id = m.nextRegisteredMessage++;
    }
    m.registeredMessages[key] = id;
    return id;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    auto& m = model();
    if (m.timersFail || (hwnd && !m.liveWindow(hwnd))) return 0;
    // A timer without a window gets a fresh id and the one passed is ignored, so the caller needs
    // the returned id for KillTimer.
    if (!hwnd) id = m.nextThreadTimer++;
    if (elapse < 10) elapse = 10;
    ui::TimerEntry* entry = nullptr;
    for (auto& t : m.timers)
        if (t->hwnd == hwnd && t->id == id) entry = t.get();
    // An entry with the same window and id is reused, so setting a timer again replaces its period
    // and procedure instead of adding a second timer.
    if (!entry) {
        m.timers.push_back(std::make_unique<ui::TimerEntry>());
        entry = m.timers.back().get();
        entry->hwnd = hwnd;
        entry->id = id;
        entry->timer = std::make_unique<sched::Timer>();
        entry->serial = ++m.timerSerial;
    }
    entry->proc = proc;
    auto* desk = &m;
    const sched::Nanos period = sched::ms(elapse);
    // The callback carries the serial rather than a pointer, since KillTimer frees the entry. If
    // the timer is killed and set again under the same id, the new entry has another serial and a
    // late expiry of the old one finds nothing.
    entry->timer->set(
        period,
        [desk, serial = entry->serial] {
            // The timer may have been killed after this expiry was taken.
            if (!ui::Desktop::currentOrNull() || &ui::Desktop::currentOrNull()->impl() != desk)
                return;
            ui::TimerEntry* entry = nullptr;
            for (auto& t : desk->timers)
                if (t->serial == serial) entry = t.get();
            if (!entry) return;
            // Expiries do not pile up: a 50 ms timer left unread for 200 ms still gives one
            // WM_TIMER, in the place its first expiry earned.
            if (!entry->due) {
                entry->due = true;
                entry->dueOrder = ++desk->dueCounter;
            }
            desk->wake();
        },
        sched::Level::Passive, period, "WM_TIMER");
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& m = model();
    for (auto it = m.timers.begin(); it != m.timers.end(); ++it)
        if ((*it)->hwnd == hwnd && (*it)->id == id) {
            // The due flag lives in the entry, so an expiry that no fetch has removed yet
            // disappears with it.
            m.timers.erase(it);
            return TRUE;
        }
    return FALSE;
}

}  // namespace win32
