/*
 * Answers QueryInterface by searching an interface map, and passes items on to a sink's function.
 */
#include "applet/status_model.h"

namespace status {

HRESULT queryFromMap(const InterfaceEntry* map, const GUID& iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    const InterfaceEntry* found = nullptr;
    if (iid == IID_IStatusObject) {
        found = map;
    } else {
        for (const InterfaceEntry* e = map; e->iid && !(*e->iid == IID_NULL); ++e)
            if (*e->iid == iid) {
                found = e;
                break;
            }
    }
    // Asked for the root identifier, an empty map leaves found on its terminator, whose null iid
    // is refused here.
    if (!found || !found->iid) return E_NOINTERFACE;
    found->object->AddRef();
    *out = found->pointer;
    return S_OK;
}

HRESULT CallbackSink::QueryInterface(const GUID& iid, void** out) {
    IItemSink* self = this;
    const InterfaceEntry map[] = {{&IID_IItemSink, self, self}, {nullptr, nullptr, nullptr}};
    return queryFromMap(map, iid, out);
}

HRESULT CallbackSink::OnItem(IStatusItem* item) {
    // A copy: the function may detach its own sink.
    if (auto onItem = onItem_) onItem(item);
    // After detach() the item is dropped and the answer is still S_OK.
    return S_OK;
}

}  // namespace status
