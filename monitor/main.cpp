// SMKIV: the status monitor as a program of the machine, on the real clock,
// with the view (on a display, or offscreen).
#include <string>

#include "monitor/app.h"
#include "platform/sched/scheduler.h"
#include "platform/ui/desktop.h"
#include "platform/ui/qt/view.h"
#include "platform/win32/modules.h"

namespace {

// One argument as the Windows runtime splits it back.
std::string quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t slashes = 0;
    for (char ch : arg) {
        if (ch == '\\') {
            ++slashes;
            continue;
        }
        out.append(ch == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += ch;
    }
    out.append(slashes * 2, '\\');
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    sched::Scheduler cpu(sched::Scheduler::Clock::Real);
    ui::Desktop desk;
    return ui::qt::runWithView(argc, argv, cpu, desk, [&] {
        char path[260] = {};
        win32::GetModuleFileName(nullptr, path, sizeof path);
        // The Windows path, never the host's: "build/bin/SMKIV" holds "/s".
        monitor::StartArgs args{quoted(path), path};
        for (int i = 1; i < argc; ++i) args.commandLine += " " + quoted(argv[i]);
        auto seam = monitor::makeLibrarySeam();
        monitor::LaterParts later;
        auto services = monitor::makeProcessStartServices();
        return monitor::RunStatusMonitor(args, *seam, later, *services);
    });
}
