// A resource module loaded through the stand-in on a machine of its own,
// with the simulated CPU and the desktop its dialogs appear on.
#pragma once

#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/desktop.h"
#include "platform/win32/modules.h"

namespace uitest {

struct ModuleOnDesktop {
    win32::testing::TempMachine machine;
    sched::Scheduler cpu;
    ui::Desktop desk;
    win32::HMODULE module = nullptr;

    // Loads the module by its path on the machine, from binDir unless
    // TARNET_BIN_DIR names a bin folder already; null when it fails.
    win32::HMODULE load(const char* binDir, const char* path);
    // The desktop shut down, then the module freed.
    void unload();
};

}  // namespace uitest
