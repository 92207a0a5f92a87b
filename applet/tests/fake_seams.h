// The profile dialog and the IP renewal as tests see them: each call is
// recorded, and the dialog answers as told.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace applettest {

struct SeamLog {
    std::vector<win32::HWND> dialogOwners;  // one entry per dialog shown
    win32::INT_PTR dialogResult = 2;        // IDCANCEL unless told otherwise
    std::vector<std::string> renewals;      // driver keys of the renewed adapters
    std::function<void()> duringDialog;     // runs while the dialog is up
    int broughtToFront = 0;                 // entries that activated the open dialog
};

SeamLog& seamLog();

}  // namespace applettest
