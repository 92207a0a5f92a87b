// The areas as the tests of the core and the store see them: the real
// store, a recorded dialog that answers as told, and a recorded renewal.
// Tests of the dialog itself put the real one together instead.
#include "applet/status/status_objects.h"
#include "applet/store/profile_store.h"
#include "applet/tests/area_fakes.h"

namespace applet {

AppletAreas& appletAreas() {
    static RegistryProfileStore store;
    static applettest::FakeProfileEditor editor;
    static applettest::FakeAddressRenewal renewal;
    static AdapterStatusObjects status;
    static AppletAreas areas{store, editor, renewal, status};
    return areas;
}

}  // namespace applet
