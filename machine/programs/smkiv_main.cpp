// SMKIV: the status monitor as a program of the machine, on the real clock,
// with the view (on a display, or offscreen), its windows published for the
// machine tool like every GUI program's.
#include <string>

#include "machine/programs/gui_program.h"
#include "monitor/app.h"
#include "monitor/monitor_areas.h"
#include "platform/win32/modules.h"
#include "platform/win32/program_image.h"

int main(int argc, char** argv) {
    return machine::runGuiProgram(argc, argv, [] {
        char path[260] = {};
        win32::GetModuleFileName(nullptr, path, sizeof path);
        // The Windows text, never the host's argv: "build/bin/SMKIV" holds "/s".
        const monitor::StartArgs args{win32::GetCommandLine(), path};
        auto seam = monitor::makeLibrarySeam();
        monitor::MonitorAreas areas;
        auto services = monitor::makeProcessStartServices();
        return monitor::RunStatusMonitor(args, *seam, areas, *services);
    });
}
