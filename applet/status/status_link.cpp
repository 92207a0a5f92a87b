/*
 * Hands out the address of the current adapter's connection slot, so callers see later changes to
 * it.
 */
#include "applet/status/status_link.h"

#include "applet/applet_state.h"

namespace status {

CurrentAdapterView currentAdapterView() {
    applet::AdapterRecord* current = applet::CurrentAdapter();
    if (!current) return {};
    return {&current->connection, std::string(current->driverKeyPath())};
}

}  // namespace status
