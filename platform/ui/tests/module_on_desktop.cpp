/*
 * Sets the bin folder before a module loads, and ends the desktop before the module is freed.
 */
#include "platform/ui/tests/module_on_desktop.h"

#include <stdlib.h>

namespace uitest {

win32::HMODULE ModuleOnDesktop::load(const char* binDir, const char* path) {
    ::setenv("TARNET_BIN_DIR", binDir, 0);
    module = win32::LoadLibrary(path);
    return module;
}

void ModuleOnDesktop::unload() {
    desk.shutdown();
    // Passes simulated time while the module's code is still loaded.
    cpu.runFor(sched::ms(1));
    if (module) win32::FreeLibrary(module);
    module = nullptr;
}

}  // namespace uitest
