// What the module hands the platform's resource loader.
#include "applet/resources.h"

namespace {
const win32::IconEntry kIcons[] = {{applet::kAppletIconId, &applet::kAppletIcon}};
const win32::DialogEntry kDialogs[] = {{applet::IDD_IP_RENEW, &applet::kIpRenewDialog}};
}  // namespace

// Default visibility and the unmangled C name let the loader find the table by its symbol, and
// constinit has it filled before any code of the module runs.
extern "C" __attribute__((
    visibility("default"))) constinit const win32::ModuleResources TarnetModuleResources{
    win32::ModuleResources::kMagic,
    1033,
    applet::kAppletStrings,
    applet::kAppletStringCount,
    kDialogs,
    std::size(kDialogs),
    nullptr,
    0,
    kIcons,
    1,
    &applet::kDialogResources,
};
