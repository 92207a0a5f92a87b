#include "applet/status/status_object.h"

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
    if (!found || !found->iid) return E_NOINTERFACE;
    found->object->AddRef();
    *out = found->pointer;
    return S_OK;
}

HRESULT StatusItem::QueryInterface(const GUID& iid, void** out) {
    IStatusItem* self = this;
    const InterfaceEntry map[] = {{&IID_IStatusItem, self, self}, {nullptr, nullptr, nullptr}};
    return queryFromMap(map, iid, out);
}

HRESULT ProviderObject::QueryInterface(const GUID& iid, void** out) {
    IStatusProvider* provider = this;
    IItemSink* sink = this;
    const InterfaceEntry map[] = {{&IID_IStatusProvider, provider, provider},
                                  {&IID_IItemSink, sink, sink},
                                  {nullptr, nullptr, nullptr}};
    return queryFromMap(map, iid, out);
}

HRESULT StatusItem::QueryType(int32_t type, IStatusItem** out) {
    if (type != type_) {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    if (out) {
        AddRef();
        *out = this;
    }
    return S_OK;
}

HRESULT StatusItem::GetName(char* buffer, size_t length) {
    if (buffer && length) buffer[0] = '\0';
    return E_NOTIMPL;
}

HRESULT StatusItem::GetType(int32_t* out) {
    if (out) *out = type_;
    return S_OK;
}

HRESULT StatusItem::GetState(int32_t* out) {
    if (out) *out = state_;
    return S_OK;
}

}  // namespace status
