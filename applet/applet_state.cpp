/*
 * Holds the applet's one state object and walks the adapter list in it. The list is an array of
 * owned pointers ended by a null, and the current record must be one of them or null.
 */
#include "applet/applet_state.h"

#include "applet/request_seam.h"
#include "applet/store_layout.h"

namespace applet {

AppletState& appletState() {
    static AppletState state;
    return state;
}

void resetAppletState() {
    // Has to come first: the assignment below overwrites the pointers, and the records and their
    // connections would be lost.
    FreeAdapterList();
    AppletState& s = appletState();
    const auto module = s.module;
    const auto resources = s.resourceInstance;
    s = AppletState{};
    s.module = module;
    s.resourceInstance = resources;
}

AdapterRecord* FirstAdapter() {
    return appletState().adapters[0];
}

AdapterRecord* NextAdapter(const AdapterRecord* record) {
    if (!record) return nullptr;
    const auto& list = appletState().adapters;
    // Stops before the last slot, so list[i + 1] stays inside the array; the last record yields
    // the closing null.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i] == record) return list[i + 1];
    return nullptr;
}

AdapterRecord* CurrentAdapter() {
    return appletState().current;
}

void SetCurrentAdapter(AdapterRecord* record) {
    AppletState& s = appletState();
    // A record that is not in the list leaves no current one.
    s.current = nullptr;
    for (AdapterRecord* r = FirstAdapter(); r; r = NextAdapter(r))
        if (r == record) s.current = r;
}

void FreeAdapterList() {
    AppletState& s = appletState();
    for (AdapterRecord*& r : s.adapters) {
        if (!r) continue;
        // The connection is closed while the record that holds its handle still exists.
        if (r->connection) appletRequests().close(&r->connection);
        delete r;
        r = nullptr;
    }
    s.current = nullptr;
}

std::string storeKeyOf(const AdapterRecord& record) {
    const std::string_view base = record.baseKeyPath();
    return base.empty() ? std::string(kProfileStoreKey) : std::string(base);
}

}  // namespace applet
