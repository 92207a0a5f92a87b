// The user-interface model itself, for tests and for the view: the desktop
// that holds every window, menu, icon, tray icon and drawing surface of the
// process, what the programs showed (message boxes, file dialogs, help and
// shell calls), and how scripted answers are given.
//
// Rules the callers may rely on:
// - One Desktop is current per process. Constructing one makes it current
//   (a test builds its own); Desktop::current() makes a default one when
//   none exists. Destroy it only when no task waits in its message loops:
//   shutdown() lets every loop end, then run the scheduler.
// - The desktop's state belongs to whoever holds the simulated CPU: a task,
//   or the driving thread while the scheduler does not run. The view reads
//   it only through snapshot(), taken on the CPU.
// - Responders answer modal things the moment they open (a message box, a
//   popup menu, a file dialog); an answer may come after a delay on the
//   scheduler's clock, so that the loop runs (and timers fire) meanwhile, or
//   never (Hold), so that a test or the view answers through ui::User.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sched/scheduler.h"
#include "platform/ui/types.h"

namespace ui {

using win32::HICON;
using win32::HMENU;
using win32::HWND;
using win32::UINT;

struct MessageBoxRecord {
    HWND box = nullptr;  // the box's own window while it is open
    HWND owner = nullptr;
    std::string text;  // 1252 bytes
    std::string caption;
    UINT style = 0;
    int answer = 0;  // the button that ended it (0 while open)
};

struct FileDialogRecord {
    bool save = false;
    HWND owner = nullptr;
    std::string title;
    std::vector<std::string> filter;  // description, pattern, description, pattern ...
    std::string defaultExtension;
    std::string initialName;
    uint32_t flags = 0;
    std::optional<std::string> chosen;  // the path returned, if any
};

struct PopupMenuRecord {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    UINT flags = 0;
    int x = 0, y = 0;
    UINT chosen = 0;  // 0: dismissed
};

struct HelpCall {
    HWND owner = nullptr;
    std::string file;
    UINT command = 0;
    uintptr_t data = 0;
    std::vector<uint32_t> idPairs;  // HELP_WM_HELP: the control and context ids
};

struct ShellCall {
    HWND owner = nullptr;
    std::string verb, file, parameters, directory;
    int show = 0;
};

struct TrayIcon {
    HWND owner = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::string tip;
};

struct Reply {
    enum class Kind { Hold, Press } kind = Kind::Hold;
    int button = 0;  // a control id for Press (IDOK, IDYES ...), or a menu id
    sched::Nanos after = 0;
    static Reply hold() { return {}; }
    static Reply press(int id, sched::Nanos delay = 0) { return {Kind::Press, id, delay}; }
};
struct FileReply {
    std::optional<std::string> path;  // nullopt cancels
    sched::Nanos after = 0;
    bool hold = false;
};

struct Snapshot;
struct WindowOutline;

class Desktop {
  public:
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    static Desktop& current();
    static Desktop* currentOrNull();

    void setScreenSize(int width, int height);
    // Joins the other processes of the machine in dir: registered messages
    // get the machine's numbers, and broadcasts of them reach the desktops
    // of every process that joined (platform/ui/machine_messages.h). Call it
    // on the CPU or from the driving thread, before the first
    // RegisterWindowMessage. False when the machine cannot be joined.
    bool joinMachine(const std::filesystem::path& dir);
    // Lets every message loop end (as after a quit) and keeps them ending.
    void shutdown();
    bool isShutDown() const;

    // Windows.
    // Bottom to top: in creation order until a click or BringWindowToTop raises one.
    std::vector<HWND> topLevelWindows() const;
    HWND findTopLevel(const std::string& caption) const;  // first visible one with that text
    // The innermost window that runs a modal loop now (dialog, box, sheet,
    // menu), NULL when none.
    HWND activeModal() const;

    // What the programs did.
    const std::vector<MessageBoxRecord>& messageBoxes() const;
    const std::vector<FileDialogRecord>& fileDialogs() const;
    const std::vector<PopupMenuRecord>& popupMenus() const;
    const std::vector<HelpCall>& helpCalls() const;
    const std::vector<ShellCall>& shellCalls() const;
    const std::vector<UINT>& beeps() const;
    std::vector<TrayIcon> trayIcons() const;
    // Input the model refused: a click on a disabled or hidden window, a
    // choice of a greyed menu item.
    uint64_t refusedInput() const;

    // Scripted answers. Without a responder everything is held.
    void setMessageBoxResponder(std::function<Reply(const MessageBoxRecord&)> r);
    void setPopupMenuResponder(std::function<Reply(const PopupMenuRecord&)> r);
    void setFileDialogResponder(std::function<FileReply(const FileDialogRecord&)> r);
    // WinHelp's answer, and ShellExecute's when a test fixes it: from then
    // on the call is only recorded and answers result.
    void setHelpResult(bool ok);
    void setShellExecuteResult(int result);
    // From now on SetTimer fails (returns 0) while `fail` holds.
    void setTimersFail(bool fail);

    // For the view: a picture of every window, menu and tray icon, and a
    // callback after every change (called on the CPU; keep it short).
    Snapshot snapshot() const;
    // What snapshot().version would say, without the picture.
    uint64_t version() const;
    // The top-level windows of snapshot(), bottom to top, in outline.
    std::vector<WindowOutline> topLevelOutlines() const;
    void setChangeListener(std::function<void()> listener);
    // Beside the view's listener, another callback after every change, for
    // as long as the desktop lives (called on the CPU; keep it short).
    void addChangeWatcher(std::function<void()> watcher);

    struct Impl;
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
