/*
 * Routes items from providers to the sinks subscribed to their type. Start makes the adapter
 * device, lists it as a provider and starts the providers; after that Publish carries new items to
 * the sinks, while Subscribe and AddProvider have the current ones handed over through Enumerate.
 * Publish, Start, Stop and a started AddProvider call out under a DispatchGuard, which makes
 * removals wait in two queues until flush empties them. Stop leaves the providers listed; Clear
 * empties the lists.
 */
#include "applet/status/status_dispatcher.h"

#include <algorithm>

#include "applet/status/status_device.h"

namespace status {

namespace {

IAdapterDevice* makeAdapterDevice() {
    return createAdapterDevice();
}

// Drops the first entry holding p, if there is one. A sink list holds a sink at most once, but a
// provider added twice keeps its second entry.
template <class T>
void unlink(std::vector<Ref<T>>& list, T* p) {
    auto it = std::find_if(list.begin(), list.end(), [p](const Ref<T>& r) { return r.get() == p; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

CStatusDispatcher::CStatusDispatcher(DeviceFactory makeDevice)
    : makeDevice_(makeDevice ? makeDevice : makeAdapterDevice) {}

// Clear stops the listed providers while the device is still held; removals still queued are
// dropped, not carried out.
CStatusDispatcher::~CStatusDispatcher() {
    Clear();
    device_.reset();
    deferredUnsubscribes_.clear();
    deferredRemovals_.clear();
    providers_.clear();
}

HRESULT CStatusDispatcher::QueryInterface(const GUID& iid, void** out) {
    IStatusDispatcher* self = this;
    const InterfaceEntry map[] = {{&IID_IStatusDispatcher, self, self},
                                  {nullptr, nullptr, nullptr}};
    return queryFromMap(map, iid, out);
}

HRESULT CStatusDispatcher::Subscribe(IItemSink* sink, int32_t type) {
    if (!validItemType(type) || !sink) return E_INVALIDARG;
    listExists_[type] = true;
    auto& list = lists_[type];
    // Held before the unlink, since the old entry may be the last reference. Unlinking first makes
    // a repeated subscription move the sink to the front instead of delivering twice.
    Ref<IItemSink> held(sink);
    unlink(list, sink);
    list.insert(list.begin(), held);
    if (!started_) return E_PENDING;
    // The sink gets the current items of every provider of that type at once.
    for (size_t i = 0; i < providers_.size(); ++i) {
        Ref<IStatusProvider> p = providers_[i];
        int32_t supports = 0;
        p->Supports(type, &supports);
        if (supports) p->Enumerate(sink);
    }
    return S_OK;
}

HRESULT CStatusDispatcher::Unsubscribe(IItemSink* sink, int32_t type) {
    if (!validItemType(type) && type != kEveryItemType) return S_OK;
    if (notDispatching_)
        unsubscribeNow(sink, type);
    else
        deferredUnsubscribes_.push_back({Ref<IItemSink>(sink), type});
    return S_OK;
}

void CStatusDispatcher::unsubscribeNow(IItemSink* sink, int32_t type) {
    if (type == kEveryItemType) {
        for (int32_t t = 0; t < kItemTypeCount; ++t)
            if (listExists_[t]) unlink(lists_[t], sink);
    } else if (validItemType(type) && listExists_[type]) {
        unlink(lists_[type], sink);
    }
}

HRESULT CStatusDispatcher::AddProvider(IStatusProvider* provider) {
    if (!provider) return E_INVALIDARG;
    Ref<IStatusProvider> held(provider);
    providers_.push_back(held);
    if (!started_) return E_PENDING;
    DispatchGuard guard(*this);
    provider->Start(this);
    enumerateFor(provider);
    return S_OK;
}

// Hands the provider's items to the sinks of every type it supports.
void CStatusDispatcher::enumerateFor(IStatusProvider* provider) {
    for (int32_t t = 0; t < kItemTypeCount; ++t) {
        int32_t supports = 0;
        provider->Supports(t, &supports);
        if (!listExists_[t] || !supports) continue;
        // A copy, as a sink may resubscribe while receiving. A sink listed under two supported
        // types is enumerated once for each.
        const std::vector<Ref<IItemSink>> sinks = lists_[t];
        for (const auto& sink : sinks) provider->Enumerate(sink.get());
    }
}

HRESULT CStatusDispatcher::RemoveProvider(IStatusProvider* provider) {
    if (!provider) return E_INVALIDARG;
    if (notDispatching_)
        removeProviderNow(provider);
    else
        deferredRemovals_.push_back(Ref<IStatusProvider>(provider));
    return S_OK;
}

void CStatusDispatcher::removeProviderNow(IStatusProvider* provider) {
    Ref<IStatusProvider> held(provider);
    provider->Stop();
    unlink(providers_, provider);
}

HRESULT CStatusDispatcher::Publish(IStatusItem* item) {
    if (!item) return E_INVALIDARG;
    int32_t type = -1;
    item->GetType(&type);
    if (!validItemType(type)) return E_INVALIDARG;
    if (!started_) return E_PENDING;
    // Declared before the held item and the list copy, so those are released before the guard
    // flushes. In a nested publish the guard saved 0, so its flush returns at once and the queues
    // wait for the outermost one.
    DispatchGuard guard(*this);
    if (listExists_[type]) {
        Ref<IStatusItem> heldItem(item);
        // Over a copy: a sink may re-subscribe, and so unlink itself, from OnItem.
        const std::vector<Ref<IItemSink>> sinks = lists_[type];
        for (const auto& sink : sinks) sink->OnItem(item);
    }
    return S_OK;
}

HRESULT CStatusDispatcher::GetDevice(IAdapterDevice** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!device_) return E_FAIL;
    device_->AddRef();
    *out = device_.get();
    return S_OK;
}

HRESULT CStatusDispatcher::HasSubscribers(int32_t type, int32_t* out) {
    if (!validItemType(type)) {
        if (out) *out = 0;
        return E_INVALIDARG;
    }
    // listExists_ stays true after the last sink leaves, so the list must be checked for emptiness
    // too.
    if (out) *out = listExists_[type] && !lists_[type].empty() ? 1 : 0;
    return S_OK;
}

HRESULT CStatusDispatcher::Start() {
    if (!device_) device_ = Ref<IAdapterDevice>::adopt(makeDevice_());
    if (device_) {
        void* provider = nullptr;
        if (device_->QueryInterface(IID_IStatusProvider, &provider) == S_OK) {
            auto held = Ref<IStatusProvider>::adopt(static_cast<IStatusProvider*>(provider));
            // Before the dispatcher has started, this just lists the provider. Being appended
            // here, the device comes after the providers added earlier.
            AddProvider(held.get());
        }
    }
    if (started_) return E_PENDING;
    DispatchGuard guard(*this);
    // The first pass records every subscription without enumeration; the
    // second lets the subscriptions enumerate, so the first values flow.
    for (size_t i = 0; i < providers_.size(); ++i) {
        // The size is read anew each round, so a provider added by another's Start is reached in
        // the same pass.
        Ref<IStatusProvider> p = providers_[i];
        p->Start(this);
    }
    started_ = 1;
    for (size_t i = 0; i < providers_.size(); ++i) {
        Ref<IStatusProvider> p = providers_[i];
        p->Start(this);
    }
    return S_OK;
}

HRESULT CStatusDispatcher::Stop() {
    if (!started_) return E_PENDING;
    {
        // This scope ends before the device is released, so queued removals run while GetDevice
        // still answers.
        DispatchGuard guard(*this);
        for (size_t i = 0; i < providers_.size(); ++i) {
            Ref<IStatusProvider> p = providers_[i];
            p->Stop();
        }
        started_ = 0;
    }
    // The device's provider entry stays listed until Clear.
    device_.reset();
    return S_OK;
}

void CStatusDispatcher::Clear() {
    while (!providers_.empty()) {
        Ref<IStatusProvider> p = providers_.front();
        providers_.erase(providers_.begin());
        // After an earlier Stop of the dispatcher this is the provider's second Stop, which it
        // must bear. The sink lists are cleared later, so it can still unsubscribe here.
        p->Stop();
    }
    for (int32_t t = 0; t < kItemTypeCount; ++t) {
        lists_[t].clear();
        listExists_[t] = false;
    }
}

void CStatusDispatcher::flush() {
    if (!notDispatching_) return;
    while (!deferredUnsubscribes_.empty()) {
        // Copied out and erased before acting, since a removal calls Stop, which may call back
        // into the dispatcher.
        DeferredUnsubscribe first = deferredUnsubscribes_.front();
        deferredUnsubscribes_.erase(deferredUnsubscribes_.begin());
        unsubscribeNow(first.sink.get(), first.type);
    }
    while (!deferredRemovals_.empty()) {
        Ref<IStatusProvider> first = deferredRemovals_.front();
        deferredRemovals_.erase(deferredRemovals_.begin());
        removeProviderNow(first.get());
    }
}

}  // namespace status
