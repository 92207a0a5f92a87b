#include "applet/tests/fake_seams.h"

namespace applettest {

SeamLog& seamLog() {
    static SeamLog log;
    return log;
}

win32::INT_PTR FakeProfileEditor::run(win32::HWND owner) {
    seamLog().dialogOwners.push_back(owner);
    // The hook runs after the owner is logged and before the result is read, so it may still
    // change the answer.
    if (seamLog().duringDialog) seamLog().duringDialog();
    return seamLog().dialogResult;
}

void FakeProfileEditor::bringToFront() {
    ++seamLog().broughtToFront;
}

int FakeAddressRenewal::renew(applet::AdapterRecord* adapter) {
    seamLog().renewals.emplace_back(adapter ? adapter->driverKeyPath() : "");
    return 1;
}

}  // namespace applettest
