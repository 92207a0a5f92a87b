// The dispatcher that joins a status window's providers and subscribers,
// and owns the adapter device through which every provider reads the driver.
//
// Rules the callers may rely on:
// - Deliveries go newest subscriber first, over the list as it stood when
//   the publish began; a sink subscribed during a dispatch does not receive
//   that dispatch's item.
// - Unsubscribe and RemoveProvider asked for inside a dispatch wait until
//   the outermost dispatch has ended; Subscribe and AddProvider act at once.
// - Before Start, Subscribe, AddProvider and Publish answer E_PENDING (the
//   subscription and the provider stand, nothing is delivered). Start
//   starts every provider twice, the device last; a second Start answers
//   E_PENDING after listing the device's provider once more.
// - Types outside 0 to 49 are refused with E_INVALIDARG (Unsubscribe
//   ignores them).
#pragma once

#include <vector>

#include "applet/status/status_object.h"

namespace status {

// Makes the device a dispatcher's Start adds, with the creator's reference.
using DeviceFactory = IAdapterDevice* (*)();

class CStatusDispatcher final : public StatusObject<IOwnedDispatcher> {
  public:
    explicit CStatusDispatcher(DeviceFactory makeDevice = nullptr);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT Subscribe(IItemSink* sink, int32_t type) override;
    HRESULT Unsubscribe(IItemSink* sink, int32_t type) override;
    HRESULT AddProvider(IStatusProvider* provider) override;
    HRESULT RemoveProvider(IStatusProvider* provider) override;
    HRESULT Publish(IStatusItem* item) override;
    HRESULT GetDevice(IAdapterDevice** out) override;
    HRESULT HasSubscribers(int32_t type, int32_t* out) override;

    // Called by the window that owns the dispatcher.
    HRESULT Start() override;
    HRESULT Stop() override;
    void Clear() override;

    bool started() const { return started_ != 0; }
    size_t providerCount() const { return providers_.size(); }

  private:
    ~CStatusDispatcher() override;

    struct DeferredUnsubscribe {
        Ref<IItemSink> sink;
        int32_t type;
    };
    // Sets the not-dispatching flag to 0 for a call out to providers and
    // sinks, and restores it (then flushes) when the scope ends.
    class DispatchGuard {
      public:
        explicit DispatchGuard(CStatusDispatcher& d) : d_(d), saved_(d.notDispatching_) {
            d_.notDispatching_ = 0;
        }
        ~DispatchGuard() {
            d_.notDispatching_ = saved_;
            d_.flush();
        }

      private:
        CStatusDispatcher& d_;
        int32_t saved_;
    };

    void flush();
    void unsubscribeNow(IItemSink* sink, int32_t type);
    void removeProviderNow(IStatusProvider* provider);
    void enumerateFor(IStatusProvider* provider);

    DeviceFactory makeDevice_;
    std::vector<Ref<IStatusProvider>> providers_;  // in order of addition
    bool listExists_[kItemTypeCount] = {};
    std::vector<Ref<IItemSink>> lists_[kItemTypeCount];  // newest first
    std::vector<DeferredUnsubscribe> deferredUnsubscribes_;
    std::vector<Ref<IStatusProvider>> deferredRemovals_;
    int32_t notDispatching_ = 1;
    int32_t started_ = 0;
    Ref<IAdapterDevice> device_;
};

}  // namespace status
