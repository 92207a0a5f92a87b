#include "machine/programs/gui_program.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "base/whole_file.h"
#include "machine/programs/desktop_file.h"
#include "platform/sched/scheduler.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/messages.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/program_image.h"

namespace machine {

namespace fs = std::filesystem;

namespace {

std::string textOf(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
    return out;
}

// Power events reach every top-level window, each event in turn, as Windows
// broadcasts them; the answers are not collected.
void deliverPower(ui::Desktop& desk) {
    const fs::path request = powerRequestFile(win32::machineProcessId());
    std::ifstream in(request);
    if (!in) return;
    std::vector<win32::WPARAM> events;
    for (unsigned long e; in >> e;) events.push_back(e);
    if (!in.eof() && events.empty()) return;
    in.close();
    std::error_code ec;
    if (!fs::remove(request, ec)) return;
    for (win32::WPARAM e : events)
        for (win32::HWND w : desk.topLevelWindows())
            win32::SendMessage(w, win32::WM_POWERBROADCAST, e, 0);
    std::ofstream(powerDoneFile(win32::machineProcessId())) << events.size() << '\n';
}

// WinHelp has no viewer here: each call goes to the program's console.
void logHelpCalls(const ui::Desktop& desk, size_t& logged) {
    const auto& calls = desk.helpCalls();
    for (; logged < calls.size(); ++logged)
        std::fprintf(stderr, "WinHelp %s command %u data %lu\n", calls[logged].file.c_str(),
                     calls[logged].command, static_cast<unsigned long>(calls[logged].data));
}

// The desktop's top-level windows for `tarnet-machine windows`, a line each.
std::string windowLines(const ui::Desktop& desk) {
    const auto modal = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desk.activeModal()));
    std::ostringstream out;
    for (const ui::WindowOutline& w : desk.topLevelOutlines())
        out << textOf(w.text) << '\t' << w.className << '\t' << (w.visible ? "visible" : "hidden")
            << '\t' << (w.handle == modal ? "modal" : "-") << '\t' << w.rect.left << ' '
            << w.rect.top << ' ' << w.rect.right << ' ' << w.rect.bottom << '\n';
    return out.str();
}

// Answers a request for the pictures of the visible windows, made on the
// view's thread from this moment's snapshot.
void deliverShot(const ui::Desktop& desk) {
    const fs::path request = shotRequestFile(win32::machineProcessId());
    std::ifstream in(request);
    std::string folder;
    if (!std::getline(in, folder)) return;
    in.close();
    std::error_code ec;
    fs::remove(request, ec);
    QMetaObject::invokeMethod(
        qApp,
        [s = desk.snapshot(), folder] {
            int n = 0;
            for (const ui::SnapWindow& w : s.windows) {
                if (!w.visible) continue;
                const std::string path = folder + "/" + std::to_string(win32::machineProcessId()) +
                                         "-" + std::to_string(++n) + ".png";
                ui::qt::renderToPng(
                    s, reinterpret_cast<win32::HWND>(static_cast<uintptr_t>(w.handle)), path);
            }
            // The notification area last: its icons are no window of the model.
            const std::string tray = folder + "/" + std::to_string(win32::machineProcessId()) +
                                     "-" + std::to_string(n + 1) + ".png";
            if (ui::qt::renderTrayToPng(s, tray)) ++n;
            base::writeWholeFile(folder + "/" + std::to_string(win32::machineProcessId()) + ".done",
                                 std::to_string(n) + '\n');
        },
        Qt::QueuedConnection);
}

// Qt's own notices (a missing runtime folder, what the offscreen platform
// does not support) are no message of the program: they go to the
// machine's qt.log, and only its failures to the console.
void keepQtNoticesOffTheConsole(QtMsgType type, const QMessageLogContext&, const QString& text) {
    const std::string line = text.toStdString() + '\n';
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    std::ofstream(win32::MachineEnv::current().path(kQtLogFile), std::ios::app) << line;
}

// What wakes the publisher: a change of the desktop, a request file put
// into the desktops folder (tarnet-machine puts its requests there whole, by
// renaming) or the program's end, which it answers by ending (done), so
// that nothing of it is left when the CPU stops.
struct PublisherWake {
    sched::Event event{sched::Event::Kind::AutoReset, true};
    sched::Event end{sched::Event::Kind::Manual};
    sched::Event done{sched::Event::Kind::Manual};
    bool asked = true;  // a request may have come before the watch
    bool ended = false;
};

// Tells of the files put into the folder, on the scheduler's own wait for
// input; without it the requests are looked for at each turn.
class RequestWatch {
  public:
    RequestWatch(const fs::path& folder, std::shared_ptr<PublisherWake> wake)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 &&
            ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0) return;
        auto& cpu = sched::Scheduler::current();
        id_ = cpu.watch(fd_, sched::Scheduler::kReadable, [fd = fd_, wake](uint32_t) {
            alignas(inotify_event) char events[4096];
            while (::read(fd, events, sizeof events) > 0) {
            }
            wake->asked = true;
            wake->event.set();
        });
    }
    ~RequestWatch() {
        if (fd_ < 0) return;
        sched::Scheduler::current().unwatch(id_);
        ::close(fd_);
    }
    RequestWatch(const RequestWatch&) = delete;
    RequestWatch& operator=(const RequestWatch&) = delete;

    bool watching() const { return fd_ >= 0; }

  private:
    int fd_;
    sched::Scheduler::WatchId id_ = 0;
};

// Keeps the desktop file up to date, written only when its lines change,
// and answers the requests as they come; at most ten turns a second.
void publishDesktop(ui::Desktop& desk, const std::shared_ptr<PublisherWake>& wake) {
    const fs::path file = desktopFile(win32::machineProcessId());
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const RequestWatch requests(file.parent_path(), wake);
    uint64_t version = ~0ull;
    std::optional<std::string> written;
    size_t helpLogged = 0;
    while (!wake->ended) {
        const bool asked = std::exchange(wake->asked, !requests.watching());
        logHelpCalls(desk, helpLogged);
        if (asked) deliverPower(desk);
        if (desk.version() != version) {
            version = desk.version();
            std::string lines = windowLines(desk);
            if (lines != written && base::writeWholeFile(file, lines)) written = std::move(lines);
        }
        if (asked) deliverShot(desk);
        if (requests.watching()) wake->event.wait();
        wake->end.wait(sched::ms(100));
    }
}

}  // namespace

bool guiOffscreen(const char* forced, const char* display, const char* wayland) {
    const std::string f = forced ? forced : "";
    if (f == "offscreen") return true;
    if (f == "screen") return false;
    return !(display && *display) && !(wayland && *wayland);
}

int runGuiProgram(int argc, char** argv, std::function<int()> program) {
    if (guiOffscreen(std::getenv("TARNET_UI"), std::getenv("DISPLAY"),
                     std::getenv("WAYLAND_DISPLAY")))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(keepQtNoticesOffTheConsole);
    sched::Scheduler cpu(sched::Scheduler::Clock::Real);
    ui::Desktop desk;
    auto wake = std::make_shared<PublisherWake>();
    desk.addChangeWatcher([wake] { wake->event.set(); });
    const int code = ui::qt::runWithView(argc, argv, cpu, desk, [&desk, wake, program] {
        sched::Scheduler::current().spawn(
            [&desk, wake] {
                publishDesktop(desk, wake);
                wake->done.set();
            },
            {"desktop publisher"});
        const int result = program();
        wake->ended = true;
        wake->end.set();
        wake->event.set();
        wake->done.wait();
        return result;
    });
    std::error_code ec;
    fs::remove(desktopFile(win32::machineProcessId()), ec);
    return code;
}

}  // namespace machine
