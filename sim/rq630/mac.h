// The MAC controller and its firmware as the host sees them through the
// bridge: a record service (gets and puts inferred from each request's shape),
// ChipCommand, the download, the link it keeps with the air, and frames both
// ways (0x0700 out, 0x0701 in with its reception descriptor).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "adapter/shared/record_types.h"
#include "sim/air/air.h"
#include "sim/air/delay_queue.h"
#include "sim/rq630/checks.h"
#include "sim/rq630/download.h"
#include "sim/rq630/faults.h"
#include "sim/rq630/options.h"
#include "sim/rq630/records.h"
#include "sim/rq630/test_modes.h"
#include "sim/rq630/wire.h"

namespace sim::rq630 {

// Where the MAC's records go: data messages to the host, in order.
class RecordSink {
  public:
    virtual ~RecordSink() = default;
    virtual void sendRecord(std::vector<uint8_t> ltv) = 0;
};

// Link-status values of record 0xF200.
enum class LinkStatus : uint16_t {
    Connected = 1,
    Disconnected = 2,
    ApChanged = 3,
    OutOfRange = 4,
    InRange = 5
};

class Mac : public air::Radio {
  public:
    Mac(const AdapterOptions& options, Faults& faults, Violations& violations, Stats& stats,
        RecordSink& sink, air::Air* air);
    ~Mac() override;
    Mac(const Mac&) = delete;
    Mac& operator=(const Mac&) = delete;

    // Power-on: the resident firmware, default records, no link.
    void powerOn();
    void powerOff();
    void request(const Ltv& ltv);  // a reliable message's record
    void frame(const Ltv& ltv);    // a data message's frame record (0x0700)

    const RecordStore& records() const { return store_; }
    uint16_t portStatus() const { return store_.value(RID_PORT_STATUS); }
    bool portEnabled(unsigned port) const { return port < 8 && (ports_ >> port) & 1; }
    bool stationFirmware() const { return firmware_; }
    const DownloadReceiver& download() const { return download_; }
    const std::vector<uint16_t>& productionData() const { return production_; }
    std::array<uint32_t, 23> tallies() const { return tallies_; }
    const TestModes& testModes() const { return testModes_; }

    // air::Radio
    air::MacAddress address() const override;
    void airChanged() override;
    void hear(const air::Heard& heard) override;

  private:
    enum class Link { Off, Searching, Joined, OutOfRange, AdHoc };

    void send(std::vector<uint8_t> ltv);  // after the answer latency, in order
    void sendEmpty(uint16_t type);
    void sendWords(uint16_t type, std::span<const uint16_t> data);
    void get(uint16_t type, std::span<const uint16_t> params, bool parametrized);
    void put(const Ltv& ltv);
    void chipCommand(std::span<const uint16_t> data);
    void finishDownload();
    void scanResults();
    void sendTallies();

    void enablePort(unsigned port);
    void disablePort(unsigned port);
    void startSearch(sched::Nanos after);
    void search();
    const air::AccessPoint* bestAccessPoint() const;
    void join(const air::AccessPoint& ap, LinkStatus report);
    void leave(bool report);
    void updateLinkRecords(const air::AccessPoint* ap);
    void linkStatus(LinkStatus s);

    const AdapterOptions& options_;
    Faults& faults_;
    Violations& violations_;
    Stats& stats_;
    RecordSink& sink_;
    air::Air* air_;
    RecordStore store_;
    DownloadReceiver download_;
    std::vector<uint16_t> production_;
    bool firmware_ = true;     // a station firmware runs (resident or downloaded)
    bool apFirmware_ = false;  // the access-point image runs
    uint8_t ports_ = 0;
    Link link_ = Link::Off;
    air::MacAddress bssid_{};
    uint64_t linkGeneration_ = 0;
    std::array<uint32_t, 23> tallies_{};
    TestModes testModes_;
    DelayQueue answers_;
    DelayQueue linkWork_;
};

}  // namespace sim::rq630
