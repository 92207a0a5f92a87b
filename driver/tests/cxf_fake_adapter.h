// A record-level peer for the control layer's tests: the adapter's MAC
// records as the USB half would deliver them, with a log of every request
// and knobs for failures. It answers as the adapter does: a get with the
// record it holds (cut to the room, result 8) or empty; a put is stored.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "driver/cxf/cxf_device.h"

struct FakeRequest {
    uint16_t type;
    std::vector<uint16_t> data;
    bool get;
};

class FakeAdapter : public CxfDevice {
  public:
    // A station adapter (resident firmware 8.40) that every check accepts.
    FakeAdapter();

    uint16_t request(uint16_t type, std::span<const uint16_t> data, LTV* answer) override;
    uint16_t sendDiag(std::span<const uint8_t> bytes) override;
    std::span<const uint8_t> boardInfo() const override { return board; }

    // The requests of one type, in order; puts and gets alike.
    std::vector<FakeRequest> requestsOf(uint16_t type) const;
    // ChipCommand sub-codes, in order.
    std::vector<uint16_t> chipCommands() const;
    // Replaces one record of the board descriptor (or drops it: empty value).
    void setBoardRecord(uint16_t type, std::vector<uint16_t> value);

    std::map<uint16_t, std::vector<uint16_t>> records;  // value words by type
    std::map<uint16_t, uint16_t> failures;  // every request of the type gets this result
    std::vector<FakeRequest> log;
    std::vector<uint8_t> board;  // {byte count, records}
    std::map<uint16_t, std::vector<uint16_t>> boardRecords;
    std::vector<std::vector<uint8_t>> diagFrames;
    std::function<void(std::span<const uint16_t>)> onChipCommand;
    std::function<void(uint16_t type, bool get)> onRequest;  // before the answer: may wait

    // What the download delivered.
    struct Segment {
        uint32_t address;
        std::vector<uint8_t> bytes;
        std::vector<size_t> chunks;  // bytes of each 0x0854
    };
    std::vector<Segment> loaded;
    uint32_t startAddress = 0;
    bool downloadComplete = false;
    std::vector<uint16_t> identityAfterDownload;  // 0xFD20 once 0x0855 arrives

  private:
    void rebuildBoard();
};

// Production data: the records back to back and the end record with its CRC.
std::vector<uint16_t> productionData(const std::vector<std::vector<uint16_t>>& records);
