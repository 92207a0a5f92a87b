// The link-test engine: the test stations, the test state the tool pages
// drive, the frames it sends, and the reader of the driver's message queue
// that feeds it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/areas.h"
#include "monitor/link_engine.h"
#include "monitor/stations/ap_name_table.h"
#include "monitor/stations/scan_table.h"
#include "monitor/stations_host.h"

namespace monitor {

class LinkTest final : public LinkEngine {
  public:
    static constexpr uint16_t kDefaultLostLimit = 5;

    // Scan results in the queue go to scans; the access point's state is the
    // area's.
    LinkTest(StationsHost& host, CApNameTable& names, ScanTable& scans,
             AccessPointState& accessPoint)
        : host_(host), names_(names), scans_(scans), accessPoint_(accessPoint) {}

    uint32_t ReadMessageQueue() override;
    uint32_t SetTestState(int state) override;
    int GetTestState() const override { return state_; }
    void ResetLinkTest() override;
    uint32_t SendTestFrame() override;
    uint32_t SendSearchFrame() override;
    uint32_t SendProbeFrame() override;
    void HistoryStep() override;
    void InitStations();
    void ForgetAccessPointName();

    LinkTestStation& station(size_t i) override { return stations_[i]; }
    LinkTestStation& current() override { return stations_[currentStation_]; }
    size_t currentStation() const override { return currentStation_; }
    void setCurrentStation(size_t i) override { currentStation_ = i < kStations ? i : 0; }
    size_t stationCount() const override { return stationCount_; }
    uint16_t sequence() const override { return sequence_; }
    uint16_t expected() const override { return expected_; }
    uint16_t lostLimit() const override { return lostLimit_; }
    void setLostLimit(uint16_t v) override { lostLimit_ = v; }
    bool replySeen() const override { return replySeen_; }
    bool resetNoted() const override { return resetNoted_; }
    int64_t testStart() const override { return testStart_; }
    // The log writers count the next record from now.
    void setTestStart(int64_t t) override { testStart_ = t; }
    const std::string& diagnoseText() const override { return diagnoseText_; }
    const std::vector<uint8_t>& lastReply() const override { return lastReply_; }

    // The name lookup of the main window's tick: 0 idle, 1 ask anew, 2
    // asking, 3 an answer arrived (its sender and name kept here).
    int lookupStep = 0, lookupRetries = 0;
    Mac answerMac{};
    std::string answerName;

  private:
    // 1 to go on reading, 0 to stop with result.
    bool handleRecord(std::span<const uint16_t> record, uint32_t& result);
    void handleReply(std::span<const uint8_t> data);
    void handleStationList(std::span<const uint8_t> data);
    uint32_t handleDiagnose(std::span<const uint8_t> data);
    void recordReply(std::span<const uint8_t> data);
    uint32_t sendTest(const Mac& destination, bool counted);

    StationsHost& host_;
    CApNameTable& names_;
    ScanTable& scans_;
    AccessPointState& accessPoint_;
    std::array<LinkTestStation, kStations> stations_{};
    int state_ = Idle;
    uint16_t sequence_ = 1, expected_ = 1, lostLimit_ = kDefaultLostLimit;
    bool replySeen_ = false, resetNoted_ = false;
    size_t stationCount_ = 0, currentStation_ = 0;
    uint32_t searchStart_ = 0, diagnoseStart_ = 0;
    int64_t testStart_ = 0;
    std::string diagnoseText_;
    std::vector<uint8_t> lastReply_;
};

}  // namespace monitor
