#include "applet/applet_state.h"

#include "applet/store/adapter_list.h"

namespace applet {

AppletState& appletState() {
    static AppletState state;
    return state;
}

void resetAppletState() {
    FreeAdapterList();
    AppletState& s = appletState();
    const auto module = s.module;
    const auto resources = s.resourceInstance;
    s = AppletState{};
    s.module = module;
    s.resourceInstance = resources;
}

}  // namespace applet
