// The resource library's tables: what module.cpp hands to the platform's
// resource loader and what GetpOemCis returns.
#pragma once

#include <cstddef>

#include "platform/ui/resources.h"

namespace smres {

using win32::COLORREF;
using win32::DWORD;
using win32::SHORT;
using win32::WORD;

// How many of each the library holds; each table's file checks its own.
#ifdef SMRES_SECOND_FIRM
inline constexpr size_t kStringCount = 254 + 2;
#else
inline constexpr size_t kStringCount = 254;
#endif
inline constexpr size_t kDialogCount = 15;
inline constexpr size_t kMenuCount = 2;
inline constexpr size_t kIconCount = 52;

extern const win32::StringEntry kStrings[];
extern const win32::DialogEntry kDialogs[];
extern const win32::MenuEntry kMenus[];
extern const win32::IconEntry kIcons[];

// 161 entries: the Plug and Play identifiers, the adapter names, the vendor
// and component names, each row ended by a null entry.
inline constexpr size_t kOemIdentityEntries = 161;
extern const char* const OemIdentityTable[kOemIdentityEntries];

}  // namespace smres
