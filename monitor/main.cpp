// SMKIV: the status monitor as a program of the machine, on the real clock,
// with the view (on a display, or offscreen).
#include <string>

#include "monitor/app.h"
#include "monitor/monitor_parts.h"
#include "platform/sched/scheduler.h"
#include "platform/ui/desktop.h"
#include "platform/ui/qt/view.h"
#include "platform/win32/modules.h"
#include "platform/win32/program_image.h"

int main(int argc, char** argv) {
    sched::Scheduler cpu(sched::Scheduler::Clock::Real);
    ui::Desktop desk;
    return ui::qt::runWithView(argc, argv, cpu, desk, [&] {
        char path[260] = {};
        win32::GetModuleFileName(nullptr, path, sizeof path);
        // The Windows text, never the host's argv: "build/bin/SMKIV" holds "/s".
        const monitor::StartArgs args{win32::GetCommandLine(), path};
        auto seam = monitor::makeLibrarySeam();
        monitor::MonitorParts later;
        auto services = monitor::makeProcessStartServices();
        return monitor::RunStatusMonitor(args, *seam, later, *services);
    });
}
