// What the module exports: GetpOemCis, its resources for the platform's
// resource loader, and its version block. Loading it runs no code of ours
// beyond the application object's (empty) construction.
#include "monitor-res/tables.h"
#include "platform/win32/version_block.h"

#define SMRES_EXPORT extern "C" __attribute__((visibility("default")))

// Test builds of the library give other versions, or leave the export out.
#ifndef SMRES_VERSION
#define SMRES_VERSION 1, 2, 90, 0
#define SMRES_VERSION_TEXT "1, 2, 90, 0"
#endif

namespace smres {

// The library's application object: no start-up work of its own.
class CSmResApp {
  public:
    constexpr CSmResApp() = default;
};
constinit CSmResApp theApp;

}  // namespace smres

#ifndef SMRES_WITHOUT_EXPORT
SMRES_EXPORT const char* const* GetpOemCis() {
    return smres::OemIdentityTable;
}
#endif

SMRES_EXPORT constinit const win32::ModuleResources TarnetModuleResources{
    win32::ModuleResources::kMagic,
    1031,
    smres::kStrings,
    smres::kStringCount,
    smres::kDialogs,
    smres::kDialogCount,
    smres::kMenus,
    smres::kMenuCount,
    smres::kIcons,
    smres::kIconCount,
};

TARNET_VERSION_BLOCK =
    win32::makeVersionBlock({1, 2, 90, 0}, {SMRES_VERSION}, win32::VFT_DLL, 0x0407, 1252,
                            {{"FileVersion", "1, 2, 90, 0"},
                             {"ProductVersion", SMRES_VERSION_TEXT},
                             {"InternalName", "smkiv"},
                             {"OriginalFilename", "smkiv.exe"},
                             {"ProductName", "smkiv Executable"}});
