// The modules' areas: the registry store, the profile dialog, the IP
// renewal and the status objects. A test program puts its own together.
#include "applet/areas.h"
#include "applet/editor/profile_dialog.h"
#include "applet/renewal/ip_renewal.h"
#include "applet/status/status_objects.h"
#include "applet/store/profile_store.h"

namespace applet {

AppletAreas& appletAreas() {
    static RegistryProfileStore store;
    static ProfileDialogEditor editor;
    static IpAddressRenewal renewal;
    static AdapterStatusObjects status;
    static AppletAreas areas{store, editor, renewal, status};
    return areas;
}

}  // namespace applet
