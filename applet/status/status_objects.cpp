/*
 * Creates the concrete status objects and returns them as interfaces, so the windows need not know
 * the classes.
 */
#include "applet/status/status_objects.h"

#include "applet/status/scan_provider.h"
#include "applet/status/status_adapter_provider.h"
#include "applet/status/status_connection_provider.h"
#include "applet/status/status_dispatcher.h"
#include "applet/status/status_poll_timer.h"

namespace applet {

using status::IStatusProvider;
using status::Ref;

Ref<status::IOwnedDispatcher> AdapterStatusObjects::newDispatcher() {
    // No device factory is passed, so the dispatcher's Start makes the real adapter device.
    return Ref<status::IOwnedDispatcher>(new status::CStatusDispatcher);
}

Ref<IStatusProvider> AdapterStatusObjects::newPollTimer() {
    // Left at its defaults: a tick every 1500 ms, carrying kItemTimerTick.
    return Ref<IStatusProvider>(new status::CPollTimer);
}

Ref<IStatusProvider> AdapterStatusObjects::newAdapterStatusProvider() {
    return Ref<IStatusProvider>(new status::CAdapterStatusProvider);
}

Ref<IStatusProvider> AdapterStatusObjects::newConnectionProvider() {
    return Ref<IStatusProvider>(new status::CConnectionProvider);
}

Ref<IStatusProvider> AdapterStatusObjects::newScanProvider() {
    return Ref<IStatusProvider>(new status::CScanProvider);
}

// Writes straight to the device passed in; no dispatcher or provider has to be running for the
// call itself.
void AdapterStatusObjects::restoreDesiredName(status::IAdapterDevice& device,
                                              std::string_view ssid) {
    status::putDesiredName(device, ssid);
}

}  // namespace applet
