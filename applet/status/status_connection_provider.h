// The connection provider: follows the port-status items and, while the
// adapter is joined, reads the network name and BSSID on every tick,
// publishing the network-name item (type 7) and the BSSID item (type 10)
// when they or their states change.
#pragma once

#include <array>

#include "adapter/shared/record_reads.h"
#include "applet/status/status_object.h"

namespace status {

class CNetworkNameItem final : public StatusItemOf<INetworkNameItem> {
  public:
    CNetworkNameItem() : StatusItemOf(kItemNetworkName) {}

    HRESULT GetNetworkName(char* buffer, size_t n) override;

    std::array<uint8_t, read_size::CountedString> ssidRecord{};
};

class CConnectionProvider;

class CBssidItem final : public StatusItem {
  public:
    explicit CBssidItem(CConnectionProvider* provider)
        : StatusItem(kItemBssid), provider_(provider) {}

    HRESULT GetBssid(uint8_t* buffer, size_t n);
    void forgetProvider() { provider_ = nullptr; }

  private:
    CConnectionProvider* provider_;  // not counted: the provider clears it
};

class CConnectionProvider final : public ProviderObject {
  public:
    CConnectionProvider() : ProviderObject({kItemNetworkName, kItemBssid}) {}

    HRESULT Enumerate(IItemSink* sink) override;
    HRESULT Start(IStatusDispatcher* dispatcher) override;
    HRESULT Stop() override;
    HRESULT OnItem(IStatusItem* item) override;

    const std::array<uint8_t, read_size::Address>& keptBssid() const { return bssidRecord_; }
    CNetworkNameItem* nameItem() const { return name_.get(); }
    CBssidItem* bssidItem() const { return bssid_.get(); }

  private:
    ~CConnectionProvider() override;
    void ReadCurrentBssid(IAdapterDevice* device);
    void ReadCurrentSsid(IAdapterDevice* device);
    void dropItems();

    Ref<IStatusDispatcher> dispatcher_;
    Ref<CNetworkNameItem> name_;
    Ref<CBssidItem> bssid_;
    std::array<uint8_t, read_size::Address> bssidRecord_{};
    uint16_t portStatus_ = 0;
};

}  // namespace status
