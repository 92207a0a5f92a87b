// A language library for the applet's tests, built with product version
// 7.<LANGUAGE_MINOR>: it carries only the wrong-driver message, in German,
// so that a test sees whose strings a box took.
#include <cstddef>

#include "platform/ui/resources.h"
#include "platform/win32/version_block.h"

#ifndef LANGUAGE_MINOR
#error "LANGUAGE_MINOR names the fixture's version"
#endif

TARNET_VERSION_BLOCK =
    win32::makeVersionBlock({7, LANGUAGE_MINOR, 0, 0}, {7, LANGUAGE_MINOR, 0, 0}, win32::VFT_DLL,
                            0x0407, 1252, {{"InternalName", "QNKIVNLS"}});

namespace {
const win32::StringEntry kStrings[] = {
    {1329, win32::ansi<"Der Treiber hat die falsche Version!">},
    {2252, win32::ansi<"Fehler">},
};
}  // namespace

extern "C" __attribute__((
    visibility("default"))) constinit const win32::ModuleResources TarnetModuleResources{
    win32::ModuleResources::kMagic, 1031, kStrings, 2};
