// The applet's own resources: its string table and its icon, which serve
// when no language library of its version is installed.
#pragma once

#include <cstddef>

#include "platform/ui/resources.h"

namespace applet {

inline constexpr win32::WORD kAppletIconId = 2007;

// How many strings the table holds; strings.cpp checks it.
inline constexpr size_t kAppletStringCount = 14;
extern const win32::StringEntry kAppletStrings[kAppletStringCount];
extern const win32::IconImage kAppletIcon;

}  // namespace applet

// The table the platform's resource loader finds under kResourceSymbol.
extern "C" const win32::ModuleResources TarnetModuleResources;
