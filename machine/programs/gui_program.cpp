#include "machine/programs/gui_program.h"

#include <cstdlib>
#include <string>

#include "platform/sched/scheduler.h"
#include "platform/ui/desktop.h"
#include "platform/ui/qt/view.h"

namespace machine {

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
    sched::Scheduler cpu(sched::Scheduler::Clock::Real);
    ui::Desktop desk;
    return ui::qt::runWithView(argc, argv, cpu, desk, std::move(program));
}

}  // namespace machine
