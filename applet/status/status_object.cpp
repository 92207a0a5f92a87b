/*
 * Answers interface queries for objects that are provider and sink at once, and checks item types
 * against the list given at construction.
 */
#include "applet/status/status_object.h"

#include <algorithm>

namespace status {

HRESULT ProviderObject::QueryInterface(const GUID& iid, void** out) {
    // Converted to each base first, because the two interfaces sit at different addresses in the
    // object.
    IStatusProvider* provider = this;
    IItemSink* sink = this;
    const InterfaceEntry map[] = {{&IID_IStatusProvider, provider, provider},
                                  {&IID_IItemSink, sink, sink},
                                  {nullptr, nullptr, nullptr}};
    return queryFromMap(map, iid, out);
}

HRESULT ProviderObject::Supports(int32_t type, int32_t* out) {
    if (out) *out = std::ranges::find(supplies_, type) != supplies_.end() ? 1 : 0;
    return S_OK;
}

}  // namespace status
