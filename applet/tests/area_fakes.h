// The profile dialog and the IP renewal as tests see them: each call is
// recorded, and the dialog answers as told.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "applet/areas.h"
#include "platform/ui/types.h"

namespace applettest {

struct AreaLog {
    std::vector<win32::HWND> dialogOwners;  // one entry per dialog shown
    win32::INT_PTR dialogResult = 2;        // IDCANCEL unless told otherwise
    std::vector<std::string> renewals;      // driver keys of the renewed adapters
    std::function<void()> duringDialog;     // runs while the dialog is up
    int broughtToFront = 0;                 // entries that activated the open dialog
};

AreaLog& areaLog();

// The dialog and the renewal of the tests' areas: they record into the log.
class FakeProfileEditor final : public applet::ProfileEditor {
  public:
    win32::INT_PTR run(win32::HWND owner) override;
    void bringToFront() override;
};

class FakeAddressRenewal final : public applet::AddressRenewal {
  public:
    int renew(applet::AdapterRecord* adapter) override;
};

}  // namespace applettest
