// Compiled once per build with APPLET_VARIANT 1 or 2.
#include "applet/variant.h"

// version_block.h uses size_t without including its header.
#include <cstddef>

#include "platform/win32/version_block.h"

#ifndef APPLET_VARIANT
#error "APPLET_VARIANT names the build"
#endif

namespace applet {

// The number is fixed by the macro when the build is compiled, so callers such as
// WriteVersionValue ask here and need no macro of their own.
uint32_t appletVariant() {
    return APPLET_VARIANT;
}

}  // namespace applet

#ifdef APPLET_VERSION_RESOURCE
// The numeric versions follow kAppletMajor and kAppletMinor, but the FileVersion and
// ProductVersion texts spell 7 and 64 out, so a version change has to touch both.
TARNET_VERSION_BLOCK = win32::makeVersionBlock(
    {applet::kAppletMajor, applet::kAppletMinor, 0, 0},
    {applet::kAppletMajor, applet::kAppletMinor, 0, 0}, win32::VFT_DLL, 0x0407, 1252,
    {{"CompanyName", "norvex wireless networking"},
     {"FileDescription", "wireless USB Network"},
     {"FileVersion", "7, 64, 0, 0"},
     {"ProductVersion", "7, 64, 0, 0"},
     {"InternalName", APPLET_VARIANT == 2 ? "QNKIV51B" : "QNKIV51"},
     {"OriginalFilename", APPLET_VARIANT == 2 ? "QNKIV51B.CPL" : "QNKIV51.CPL"}});
#endif
