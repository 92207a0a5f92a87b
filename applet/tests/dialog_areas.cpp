// The areas of the dialog's tests: the real store and dialog, and the
// recorded renewal.
#include "applet/editor/profile_dialog.h"
#include "applet/status/status_objects.h"
#include "applet/store/profile_store.h"
#include "applet/tests/area_fakes.h"

namespace applet {

AppletAreas& appletAreas() {
    static RegistryProfileStore store;
    static ProfileDialogEditor editor;
    static applettest::FakeAddressRenewal renewal;
    static AdapterStatusObjects status;
    static AppletAreas areas{store, editor, renewal, status};
    return areas;
}

}  // namespace applet
