// The adapter status provider: on every tick it reads the driver's status
// record and the port status, and publishes the adapter-information item
// (type 2) and the port-status item (type 3) when they change.
#pragma once

#include <array>
#include <span>

#include "adapter/shared/record_reads.h"
#include "applet/status/status_object.h"

namespace status {

class CAdapterInfoItem final : public StatusItem {
  public:
    CAdapterInfoItem() : StatusItem(kItemAdapterInfo) {}

    HRESULT GetReadResult(uint16_t* out);
    HRESULT GetDriverName(char* buffer, size_t length);  // E_INVALIDARG below 9
    HRESULT GetDriverMajor(uint16_t* out);
    HRESULT GetDriverMinor(uint16_t* out);
    HRESULT GetPrimaryMajor(uint16_t* out);
    HRESULT GetPrimaryMinor(uint16_t* out);
    HRESULT GetStationMajor(uint16_t* out);
    HRESULT GetStationMinor(uint16_t* out);
    HRESULT GetControlVersionHigh(uint16_t* out);
    HRESULT GetControlVersionLow(uint16_t* out);
    // The DRVInfo data words from 6 on: the driver's error, the I/O base,
    // word 8, the interrupt, the driver's flags, word 11, and words 12 and
    // 13 as one number.
    HRESULT GetDriverError(uint16_t* out);
    HRESULT GetIoBase(uint16_t* out);
    HRESULT GetInfoWord8(uint16_t* out);
    HRESULT GetInterrupt(uint16_t* out);
    HRESULT GetDriverFlags(uint16_t* out);
    HRESULT GetInfoWord11(uint16_t* out);
    HRESULT GetInfoLong12(uint32_t* out);
    HRESULT GetMacAddress(uint8_t* buffer, size_t n);

    std::array<uint8_t, read_size::DrvInfo> drvInfo{};
    std::array<uint8_t, read_size::Identity> drvIdentity{}, priIdentity{}, staIdentity{};
    std::array<uint8_t, 12> ownMac{};
    uint32_t readResult = 0;

  private:
    uint16_t infoWord(size_t k) const;
};

class CPortStatusItem final : public StatusItemOf<IPortStatusItem> {
  public:
    CPortStatusItem() : StatusItemOf(kItemPortStatus) {}

    HRESULT GetPortStatus(uint16_t* out) override;
    HRESULT GetCurrentChannel(uint16_t* out) override;
    HRESULT GetEncryptionEnabled(uint16_t* out) override;

    uint16_t portStatus() const;

    std::array<uint8_t, read_size::Word> portRecord{};
    uint16_t channel = 0xFFFF;
    uint16_t encryption = 0;
};

class CAdapterStatusProvider final : public ProviderObject {
  public:
    CAdapterStatusProvider() : ProviderObject({kItemAdapterInfo, kItemPortStatus}) {}

    HRESULT Enumerate(IItemSink* sink) override;
    HRESULT Start(IStatusDispatcher* dispatcher) override;
    HRESULT Stop() override;
    HRESULT OnItem(IStatusItem* item) override;

    CAdapterInfoItem* infoItem() const { return info_.get(); }
    CPortStatusItem* portItem() const { return port_.get(); }

  private:
    ~CAdapterStatusProvider() override = default;
    void PollAdapterInfo(IAdapterDevice* device);
    void PollPortStatus(IAdapterDevice* device);

    Ref<IStatusDispatcher> dispatcher_;
    Ref<CAdapterInfoItem> info_;
    Ref<CPortStatusItem> port_;
};

// The device a provider reads through, or null: taken from the dispatcher
// for one use.
Ref<IAdapterDevice> deviceOf(IStatusDispatcher* dispatcher);

// A data word of a record read into a byte field: word k after the length
// and type words.
uint16_t recordWord(std::span<const uint8_t> record, size_t k);
// The length word of a record read into a byte field.
uint16_t recordLength(std::span<const uint8_t> record);

}  // namespace status
