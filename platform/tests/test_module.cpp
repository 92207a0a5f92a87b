// A small module for the loader's tests: a version block, a DllMain that
// counts and can refuse, and a few exports.
#include <cstdlib>

#include "platform/win32/modules.h"
#include "platform/win32/version_block.h"

TARNET_VERSION_BLOCK =
    win32::makeVersionBlock({7, 64, 0, 1}, {7, 64, 0, 0}, win32::VFT_DLL, 0x0407, 1252,
                            {{"CompanyName", "Tarnet"},
                             {"FileVersion", "7, 64, 0, 1"},
                             {"ProductVersion", "7, 64, 0, 0"},
                             {"InternalName", "w32test"}});

namespace {
int attaches = 0;
int* detachFlag = nullptr;
}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT win32::BOOL DllMain(win32::HINSTANCE, win32::DWORD reason, void*) {
    if (reason == win32::DLL_PROCESS_ATTACH) {
        if (std::getenv("W32TEST_REFUSE_ATTACH")) return win32::FALSE;
        ++attaches;
    } else if (reason == win32::DLL_PROCESS_DETACH && detachFlag) {
        *detachFlag = 1;
    }
    return win32::TRUE;
}

EXPORT int W32TestAdd(int a, int b) {
    return a + b;
}
EXPORT int W32TestAttaches() {
    return attaches;
}
EXPORT void W32TestOnDetach(int* flag) {
    detachFlag = flag;
}
