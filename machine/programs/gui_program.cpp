#include "machine/programs/gui_program.h"

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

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

// Writes the desktop's top-level windows for `tarnet-machine windows`, and
// answers a request for their pictures.
// Power events reach every top-level window, each event in turn, as Windows
// broadcasts them; the answers are not collected.
void deliverPower(ui::Desktop& desk) {
    const fs::path request = powerRequestFile(win32::machineProcessId());
    std::ifstream in(request);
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

void publish(ui::Desktop& desk, uint64_t& version) {
    deliverPower(desk);
    const ui::Snapshot s = desk.snapshot();
    const fs::path file = desktopFile(win32::machineProcessId());
    if (s.version != version) {
        version = s.version;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        const auto modal = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desk.activeModal()));
        std::ostringstream out;
        for (const ui::SnapWindow& w : s.windows)
            out << textOf(w.text) << '\t' << w.className << '\t'
                << (w.visible ? "visible" : "hidden") << '\t' << (w.handle == modal ? "modal" : "-")
                << '\t' << w.rect.left << ' ' << w.rect.top << ' ' << w.rect.right << ' '
                << w.rect.bottom << '\n';
        base::writeWholeFile(file, out.str());
    }
    const fs::path request = shotRequestFile(win32::machineProcessId());
    std::ifstream in(request);
    std::string folder;
    if (!std::getline(in, folder)) return;
    in.close();
    std::error_code ec;
    fs::remove(request, ec);
    // Pictures are made on the view's thread, from this moment's snapshot.
    QMetaObject::invokeMethod(
        qApp,
        [s, folder] {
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
    auto ended = std::make_shared<bool>(false);
    const int code = ui::qt::runWithView(argc, argv, cpu, desk, [&desk, ended, program] {
        sched::Scheduler::current().spawn(
            [&desk, ended] {
                uint64_t version = ~0ull;
                size_t helpLogged = 0;
                while (!*ended) {
                    logHelpCalls(desk, helpLogged);
                    publish(desk, version);
                    sched::Scheduler::sleep(sched::ms(100));
                }
            },
            {"desktop publisher"});
        const int result = program();
        *ended = true;
        return result;
    });
    std::error_code ec;
    fs::remove(desktopFile(win32::machineProcessId()), ec);
    return code;
}

}  // namespace machine
