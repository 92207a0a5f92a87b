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

// What the areas add to the table: the editor's templates and strings, a
// table of their own that this one continues in, and the renewal's
// progress dialog.
extern const win32::ModuleResources kDialogResources;
inline constexpr win32::WORD IDD_IP_RENEW = 2014;
extern const win32::DialogTemplate kIpRenewDialog;

}  // namespace applet

// The table the platform's resource loader finds under kResourceSymbol.
extern "C" const win32::ModuleResources TarnetModuleResources;
