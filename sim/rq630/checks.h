// What the adapter counts: every rule a host broke (Violation) and the
// ordinary traffic it saw (Stats). Tests read both; nothing is silently taken.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sim::rq630 {

enum class Violation : uint8_t {
    ControlUnsupported,       // a setup packet the device does not know
    ControlBadArguments,      // a known request with a wrong value, index, length or direction
    MemoryWriteWhileRunning,  // bridge memory written while the processor is not held in reset
    MemoryWriteOutOfRange,    // 0xA0 at or above 8192, 0xA3 below it, or past the memory
    BridgeImageMismatch,      // 0xAA with memory that is not the bridge firmware
    BridgeStartWhileHeld,     // 0xAA while the processor is held in reset
    TransferBeforeBridge,     // a bulk or interrupt transfer before the bridge firmware runs
    EndpointNotConfigured,    // a transfer on an endpoint of no selected interface
    BadMagic,
    BadChecksum,
    BadLength,   // written length is not payload + 10 (+ 1 at a multiple of 64)
    NonZeroAck,  // the host never acknowledges nor asks for restarts
    NonZeroReserved,
    UnknownKind,
    HeaderOnlyWithPayload,
    BadRecord,     // the payload is not one LTV of exactly its length
    SequenceGap,   // a reliable message out of order
    DataNotFrame,  // a data message whose record is not a frame (0x0700)
    BadFrame,      // a frame record too short, too long or without its zero word
    PutReadOnly,
    PutWrongLength,
    PutUnknownRecord,
    BadChipCommand,
    DownloadOutOfOrder,  // a download record in the wrong state
    DownloadBadChunk,    // a chunk outside the memory or of a wrong length
    DownloadRejected,    // the finished image failed its checks and was not started
    UnknownFeature,
    RegisterWithoutFlag,  // a radio register write whose number lacks bit 7
    Count
};

std::string_view violationName(Violation v);

class Violations {
  public:
    void add(Violation v) { ++counts_[static_cast<size_t>(v)]; }
    uint64_t count(Violation v) const { return counts_[static_cast<size_t>(v)]; }
    uint64_t total() const;
    void clear() { counts_ = {}; }

  private:
    std::array<uint64_t, static_cast<size_t>(Violation::Count)> counts_{};
};

struct Stats {
    uint64_t messagesIn = 0;       // good messages from the host
    uint64_t messagesOut = 0;      // messages delivered to the host
    uint64_t requests = 0;         // reliable messages handed to the MAC
    uint64_t duplicates = 0;       // reliable messages seen again (acknowledged, not handled)
    uint64_t restartRequests = 0;  // restart requests sent
    uint64_t keepAlives = 0;       // header-only messages from the host
    uint64_t retires = 0;          // retire signals sent
    uint64_t wakes = 0;            // interrupt wake-ups sent
    uint64_t framesToAir = 0;
    uint64_t framesFromAir = 0;
    uint64_t framesDropped = 0;   // frames the MAC could not send or deliver
    uint64_t overruns = 0;        // messages bigger than the host's read
    uint64_t testCommands = 0;    // certification-test commands
    uint64_t downloads = 0;       // images started after a download
    uint64_t bridgeLoads = 0;     // bridge firmware starts
    uint64_t suspendNotices = 0;  // interface feature 4
};

}  // namespace sim::rq630
