// The shared bodies of the model's objects: one reference count for all of
// an object's interfaces, and the item with its state pair.
#pragma once

#include "applet/status/status_model.h"

namespace status {

// Implements AddRef and Release once for every interface the object has,
// so that each of them leads to the same count.
template <class... Interfaces>
class StatusObject : public Interfaces... {
  public:
    StatusObject() = default;
    StatusObject(const StatusObject&) = delete;
    StatusObject& operator=(const StatusObject&) = delete;

    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        if (--refs_ == 0) {
            delete this;
            return 0;
        }
        return refs_;
    }

  protected:
    virtual ~StatusObject() = default;
    uint32_t refs_ = 0;
};

// An item: its type, and the state pair that tells a provider when to
// publish. New items are not available, with a previous state of 99.
class StatusItem : public StatusObject<IStatusItem> {
  public:
    explicit StatusItem(int32_t type) : type_(type) {}

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT QueryType(int32_t type, IStatusItem** out) override;
    HRESULT GetName(char* buffer, size_t length) override;
    HRESULT GetType(int32_t* out) override;
    HRESULT GetState(int32_t* out) override;

    void SetState(int32_t s) {
        previous_ = state_;
        state_ = s;
    }
    // Whether the state moved since the last look; the look settles it.
    bool TakeChange() {
        const bool changed = state_ != previous_;
        previous_ = state_;
        return changed;
    }
    int32_t state() const { return state_; }
    int32_t previousState() const { return previous_; }
    int32_t type() const { return type_; }

  protected:
    int32_t state_ = kStateNotAvailable;
    int32_t previous_ = kStateNew;
    int32_t type_;
};

// A provider that is also the sink of what it subscribes to: one count,
// the provider interface first.
class ProviderObject : public StatusObject<IStatusProvider, IItemSink> {
  public:
    HRESULT QueryInterface(const GUID& iid, void** out) override;
};

// The item of `type` behind any item, or null: QueryType and a downcast in
// one, for the sinks that read a class's own getters.
template <class Item>
Ref<Item> itemOfType(IStatusItem* item, int32_t type) {
    IStatusItem* out = nullptr;
    if (!item || item->QueryType(type, &out) != S_OK || !out) return {};
    auto held = Ref<IStatusItem>::adopt(out);
    return Ref<Item>(static_cast<Item*>(out));
}

}  // namespace status
