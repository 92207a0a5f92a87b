// The modules' areas: the registry store, the profile dialog and the IP
// renewal. A test program puts its own together.
#include "applet/areas.h"
#include "applet/editor/profile_dialog.h"
#include "applet/renewal/ip_renewal.h"
#include "applet/store/profile_store.h"

namespace applet {

AppletAreas& appletAreas() {
    static RegistryProfileStore store;
    static ProfileDialogEditor editor;
    static IpAddressRenewal renewal;
    static AppletAreas areas{store, editor, renewal};
    return areas;
}

}  // namespace applet
