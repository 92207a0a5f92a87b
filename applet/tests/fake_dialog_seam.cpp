// The profile dialog as the tests of its callers see it: recorded, and
// answering as told. Tests of the dialog itself link the real one instead.
#include "applet/seams.h"
#include "applet/tests/fake_seams.h"

namespace applet {

win32::INT_PTR RunProfileDialog(win32::HWND owner) {
    applettest::seamLog().dialogOwners.push_back(owner);
    if (applettest::seamLog().duringDialog) applettest::seamLog().duringDialog();
    return applettest::seamLog().dialogResult;
}

void BringProfileDialogToFront() {
    ++applettest::seamLog().broughtToFront;
}

}  // namespace applet
