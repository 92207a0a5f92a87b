#include "applet/tests/fake_seams.h"

#include "applet/seams.h"

namespace applettest {

SeamLog& seamLog() {
    static SeamLog log;
    return log;
}

}  // namespace applettest

namespace applet {

win32::INT_PTR RunProfileDialog(win32::HWND owner) {
    applettest::seamLog().dialogOwners.push_back(owner);
    if (applettest::seamLog().duringDialog) applettest::seamLog().duringDialog();
    return applettest::seamLog().dialogResult;
}

int RenewIpAddress(AdapterRecord* adapter) {
    applettest::seamLog().renewals.emplace_back(adapter ? adapter->driverKeyPath() : "");
    return 1;
}

}  // namespace applet
