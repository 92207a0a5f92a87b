/*
 * Records the calls to the dialog and the renewal in one process-wide log, which the fixture
 * replaces for each test.
 */
#include "applet/tests/area_fakes.h"

namespace applettest {

AreaLog& areaLog() {
    static AreaLog log;
    return log;
}

// dialogResult is read after duringDialog has run, so the hook can still change the answer.
win32::INT_PTR FakeProfileEditor::run(win32::HWND owner) {
    areaLog().dialogOwners.push_back(owner);
    if (areaLog().duringDialog) areaLog().duringDialog();
    return areaLog().dialogResult;
}

void FakeProfileEditor::bringToFront() {
    ++areaLog().broughtToFront;
}

int FakeAddressRenewal::renew(applet::AdapterRecord* adapter) {
    areaLog().renewals.emplace_back(adapter ? adapter->driverKeyPath() : "");
    return 1;
}

}  // namespace applettest
