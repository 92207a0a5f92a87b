// The adapter device object: the status model's one road to the running
// driver, on the current adapter's connection, and the items carrying the
// records it takes from the driver's message queue.
//
// Rules the callers may rely on:
// - Every failed request answers E_FAIL and keeps the request's result as
//   the error code (GetError). While an error is stored no request is sent;
//   Start clears it, and so do a successful reopen and (for a time-out or a
//   busy driver, 4 and 6) the next tick. A result that closes the
//   connection (3, 5, 7 and everything above 63) is retried by reopening on
//   the next tick.
// - A get whose answer carries another type is sent again, at most three
//   times in all; then E_FAIL without storing an error. Gets of 0x0820 and
//   0x0823 are sent once.
// - What a short answer does not cover of the caller's buffer is zero.
// - While anything subscribes to type 12, each tick empties the message
//   queue and publishes each record; 10 stay kept for GetQueuedRecord.
#pragma once

#include <deque>
#include <vector>

#include "applet/status/status_object.h"

namespace status {

// One record taken from the driver's message queue (type 12).
class CDriverRecordItem final : public StatusItem {
  public:
    CDriverRecordItem() : StatusItem(kItemDriverRecord) {}

    HRESULT GetRecordType(uint16_t* out);
    // The record copy (length word, type word, data) and its size in bytes;
    // E_FAIL while the item holds none.
    HRESULT GetRecordData(const uint8_t** out, size_t* size = nullptr);

    // Keeps the first `bytes` bytes of an answer.
    void fill(const uint8_t* record, size_t size);
    const std::vector<uint8_t>& record() const { return record_; }

  private:
    std::vector<uint8_t> record_;
    uint16_t recordType_ = 0x0820;
};

class CAdapterDevice final : public StatusObject<IAdapterDevice, IStatusProvider, IItemSink> {
  public:
    CAdapterDevice();

    HRESULT QueryInterface(const GUID& iid, void** out) override;

    HRESULT GetRecord(uint16_t type, uint8_t* buffer, uint16_t byteCount) override;
    HRESULT GetQueuedRecord(uint16_t type, uint8_t* buffer, uint16_t byteCount,
                            uint16_t key) override;
    HRESULT RunAction(uint16_t code) override;
    HRESULT PutRecord(uint16_t* ltv, size_t words) override;
    HRESULT SendDiagMessage(const uint8_t* buffer, uint16_t byteCount,
                            uint16_t messageType) override;
    HRESULT GetError(uint32_t* out) override;

    HRESULT Enumerate(IItemSink* sink) override;
    HRESULT Start(IStatusDispatcher* dispatcher) override;
    HRESULT Stop() override;
    HRESULT Supports(int32_t type, int32_t* out) override;

    HRESULT OnItem(IStatusItem* item) override;  // the tick

    size_t keptCount() const { return kept_.size(); }

  private:
    ~CAdapterDevice() override = default;

    HRESULT SetError(uint32_t result);
    // The get into words; on success `received` is how many words of the
    // answer arrived (length word included).
    HRESULT getWords(uint16_t type, std::vector<uint16_t>& words, size_t& received);
    void open();
    void drain();
    void trimTo(size_t limit);

    Ref<IStatusDispatcher> dispatcher_;
    uint32_t error_ = 0;
    uint32_t keepLimit_ = 5;
    std::deque<Ref<CDriverRecordItem>> kept_;  // oldest first
};

// A new device, with the creator's reference.
IAdapterDevice* createAdapterDevice();

}  // namespace status
