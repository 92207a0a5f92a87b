// An adapter of a test driver that reaches the tools through the relay as
// the real driver does: its enable loads the relay and registers its query
// function (when "LoadVxD" and the OsLevel say so), its halt deregisters,
// and the query function serves the private request with the driver's
// connection rule, status codes and byte counts.
#pragma once

#include <cstdint>
#include <span>

#include "platform/kernel/ndis.h"
#include "platform/sched/scheduler.h"

namespace relaytest {

inline constexpr uint32_t kOsLevel98 = 0x21;
inline constexpr uint32_t kOsLevelMe = 0x22;
inline constexpr uint32_t kOsLevelXp = 0x32;

class TestRelayAdapter {
  public:
    struct Settings {
        uint32_t loadVxD = 1;
        uint32_t osLevel = kOsLevel98;
        // The first data word of every record it answers, and part of its
        // handle, so that a test tells adapters apart.
        uint16_t mark = 1;
        // How long a get waits for the card.
        sched::Nanos answerTime = 0;
    };
    explicit TestRelayAdapter(Settings settings) : settings_(settings) {}

    void enable();
    void halt();
    void removeSurprise() { removed_ = true; }

    bool relayRegistered() const { return relayRegistered_; }
    uint32_t handle() const { return 0x1000u + settings_.mark; }
    int queries() const { return queries_; }

    static kern::NDIS_STATUS QLQueryInformation(kern::NDIS_HANDLE context, kern::NDIS_OID oid,
                                                kern::PVOID buffer, kern::ULONG length,
                                                kern::ULONG* bytesWritten,
                                                kern::ULONG* bytesNeeded);

  private:
    kern::NDIS_STATUS serve(kern::NDIS_OID oid, std::span<uint8_t> buffer,
                            kern::ULONG* bytesWritten, kern::ULONG* bytesNeeded);

    Settings settings_;
    bool relayRegistered_ = false;
    bool connected_ = false;
    bool removed_ = false;
    int queries_ = 0;
};

}  // namespace relaytest
