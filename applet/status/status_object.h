// The shared bodies of the model's objects: the item with its state pair,
// and the provider that is also a sink.
#pragma once

#include <utility>
#include <vector>

#include "applet/status_model.h"

namespace status {

// An item: its type, and the state pair that tells a provider when to
// publish. New items are not available, with a previous state of 99.
// Interface is IStatusItem or the item interface a window reads.
template <class Interface = IStatusItem>
class StatusItemOf : public StatusObject<Interface> {
  public:
    explicit StatusItemOf(int32_t type) : type_(type) {}

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        IStatusItem* self = this;
        const InterfaceEntry map[] = {{&IID_IStatusItem, self, self}, {nullptr, nullptr, nullptr}};
        return queryFromMap(map, iid, out);
    }
    HRESULT QueryType(int32_t type, IStatusItem** out) override {
        if (type != type_) {
            if (out) *out = nullptr;
            return E_NOINTERFACE;
        }
        if (out) {
            this->AddRef();
            *out = this;
        }
        return S_OK;
    }
    HRESULT GetName(char* buffer, size_t length) override {
        if (buffer && length) buffer[0] = '\0';
        return E_NOTIMPL;
    }
    HRESULT GetType(int32_t* out) override {
        if (out) *out = type_;
        return S_OK;
    }
    HRESULT GetState(int32_t* out) override {
        if (out) *out = state_;
        return S_OK;
    }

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

using StatusItem = StatusItemOf<>;

// A provider that is also the sink of what it subscribes to: one count,
// the provider interface first. It supports the item types it is made with.
class ProviderObject : public StatusObject<IStatusProvider, IItemSink> {
  public:
    explicit ProviderObject(std::vector<int32_t> supplies) : supplies_(std::move(supplies)) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT Supports(int32_t type, int32_t* out) final;

  private:
    std::vector<int32_t> supplies_;
};

}  // namespace status
