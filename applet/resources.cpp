// What the module hands the platform's resource loader.
#include "applet/resources.h"

#include "applet/dialog_resources.h"

namespace {
const win32::IconEntry kIcons[] = {{applet::kAppletIconId, &applet::kAppletIcon}};
}  // namespace

extern "C" __attribute__((
    visibility("default"))) constinit const win32::ModuleResources TarnetModuleResources{
    win32::ModuleResources::kMagic,
    1033,
    applet::kAppletStrings,
    applet::kAppletStringCount,
    nullptr,
    0,
    nullptr,
    0,
    kIcons,
    1,
    &applet::kDialogResources,
};
