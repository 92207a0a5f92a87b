/*
 * Runs the status monitor as a child process and follows its trace through a pipe, collecting each
 * changed tray tip in the caller's list. One loop does everything in turn: it reads the pipe,
 * prints tips and picture reports, and without a display also sends the quit and enforces a last
 * deadline. The timeline functions build the air that the started host should play, and
 * tipsRanSequence judges the collected tips afterwards. Both sides count from the host's start, so
 * the same quitAfter has to go to the timeline and to the run.
 */
#include "machine/monitor_demo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "machine/tip_shots.h"
#include "platform/win32/folders.h"
#include "platform/win32/host_spawn.h"
#include "platform/win32/machine_env.h"

namespace machine {

namespace {

using namespace std::chrono_literals;

// After the quit: SMKIV /q did not end it.
constexpr auto kLastChance = 15s;
constexpr const char* kTipField = " tip=";

// A request for offscreen in either variable wins even when a display exists; otherwise one
// display variable being set is enough, whatever its value.
bool hasDisplay() {
    const char* ui = std::getenv("TARNET_UI");
    if (ui && std::string(ui) == "offscreen") return false;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform) == "offscreen") return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Blocks until the process has ended. An end by signal has no exit code and gives -1, as does a
// failed wait, so neither can pass for exit 0.
int waitExit(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

MonitorDemoTimeline monitorDemoTimeline(const MonitorDemoChanges& changes,
                                        std::chrono::seconds quitAfter) {
    using K = sim::air::Event::Kind;
    // The scenario's events carry plain nanosecond counts: 5 s becomes 5000000000.
    const auto at = [](std::chrono::milliseconds t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t).count();
    };
    MonitorDemoTimeline t{sim::air::defaultScenario(), quitAfter};
    t.scenario.timeline = {{at(changes.fade), "Tarnet-AP-1", K::Signal, 60},
                           {at(changes.outOfRange), "Tarnet-AP-1", K::OutOfRange, 0},
                           {at(changes.inRange), "Tarnet-AP-1", K::InRange, 0},
                           {at(changes.strong), "Tarnet-AP-1", K::Signal, 120}};
    return t;
}

MonitorDemoTimeline monitorDemoTimeline() {
    return monitorDemoTimeline({5s, 8s, 11s, 13s}, 15s);
}

// Walks the tips once and moves to the next expected text only after the current one was found.
// With "Hervorragend" seen twice in a row the second does not count as the last step, because
// "Noch akzeptabel" is awaited by then. A tip needs only to contain the text.
bool tipsRanSequence(const std::vector<std::string>& tips) {
    size_t next = 0;
    for (const std::string& tip : tips)
        if (next < kDemoTipSequence.size() && tip.find(kDemoTipSequence[next]) != std::string::npos)
            ++next;
    return next == kDemoTipSequence.size();
}

bool runMonitorDemo(std::chrono::steady_clock::time_point hostStart, std::chrono::seconds quitAfter,
                    std::vector<std::string>& tips, std::ostream& out, std::ostream& err) {
    const std::string smkiv = (win32::binDir() / "SMKIV").string();
    const bool display = hasDisplay();
    std::vector<std::string> env = {"TARNET_UI_TRACE=-", "TARNET_UI_TRAY=window"};
    if (!display) env.push_back("QT_QPA_PLATFORM=offscreen");
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const int devNull = ::open("/dev/null", O_WRONLY);
    // "/m": the status window opens with the monitor.
    win32::SpawnPlan plan{smkiv, {"/m"}, env, {{fds[1], 1}, {devNull, 2}}, false, {}};
    // The parent gives up its write end right after the spawn; if it kept it, read could not
    // report end of file and the loop would not notice that SMKIV has ended.
    const pid_t pid = win32::spawnProgram(plan);
    ::close(fds[1]);
    if (devNull >= 0) ::close(devNull);
    if (pid < 0) {
        ::close(fds[0]);
        err << "cannot start " << smkiv << '\n';
        return false;
    }
    out << (display ? "SMKIV /m runs with its status window open; its icon is in the window "
                      "\"Infobereich\" until you choose \"Beenden\"\n"
                    : "SMKIV /m runs offscreen with its status window open; \"SMKIV /q\" ends it " +
                          std::to_string(quitAfter.count()) + " s after the host started\n");
    // Without a display the pictures show what a user would have seen.
    std::optional<TipShots> shots;
    if (!display) shots.emplace(win32::MachineEnv::current().path("demo-shots"));
    auto printShots = [&] {
        if (shots)
            for (const std::string& line : shots->report()) out << line << '\n' << std::flush;
    };
    std::string pending;
    bool quitSent = false, open = true;
    while (open) {
        pollfd p{fds[0], POLLIN, 0};
        // The wait is limited to 100 ms so that the picture reports and both time checks below
        // still run while SMKIV writes nothing.
        if (::poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                open = false;
            else
                pending.append(buffer, static_cast<size_t>(n));
        }
        // A read may end in the middle of a line, so the unfinished tail stays in pending for the
        // next one. The erase stands in the loop's step because continue must also drop the line
        // it skips.
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            const std::string line = pending.substr(0, nl);
            const size_t at = line.find(kTipField);
            if (line.rfind("tray ", 0) != 0 || line.rfind("tray delete", 0) == 0 ||
                at == std::string::npos)
                continue;
            const std::string tip = line.substr(at + std::string(kTipField).size());
            // Only direct repeats are dropped. A text that returns after another one counts again,
            // which the sequence needs since it begins and ends with "Hervorragend".
            if (tips.empty() || tips.back() != tip) {
                tips.push_back(tip);
                out << "tip: " << tip << '\n' << std::flush;
                if (shots) shots->take(static_cast<int>(tips.size()));
            }
        }
        printShots();
        const auto elapsed = std::chrono::steady_clock::now() - hostStart;
        // Sent once, and only without a display. The loop stands still until the quitting process
        // has ended; SMKIV's own end is then seen through the pipe.
        if (!display && !quitSent && elapsed >= quitAfter) {
            quitSent = true;
            const int quiet = ::open("/dev/null", O_WRONLY);
            const pid_t quit =
                win32::spawnProgram(win32::SpawnPlan{smkiv, {"/q"}, env, {{quiet, 2}}, false, {}});
            if (quiet >= 0) ::close(quiet);
            const int code = quit < 0 ? -1 : waitExit(quit);
            out << "SMKIV /q: exit " << code << '\n';
        }
        // With quitAfter at 15 s this falls 30 s after the host's start. The loop is left without
        // waiting for end of file, and if the signal ends SMKIV, waitExit gives -1 and the run
        // counts as failed.
        if (!display && elapsed >= quitAfter + kLastChance) {
            ::kill(pid, SIGTERM);
            break;
        }
    }
    ::close(fds[0]);
    // Reports are printed once more after finish, so lines that become ready only there are not
    // lost.
    if (shots) shots->finish();
    printShots();
    // Both ways out of the loop come here, so the child is reaped whether it ended by itself or
    // was signalled.
    const int code = waitExit(pid);
    out << "SMKIV: exit " << code << '\n';
    return code == 0;
}

}  // namespace machine
