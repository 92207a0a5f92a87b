// The link-test engine as the tool sheets, the card check, the logs and the
// certification test drive it: the test state, the frames it sends, the
// message queue it reads, and the test stations (slot 0 the access point, 1
// to 49 found by a search). The stations area owns the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/link_statistics.h"

namespace monitor {

enum TestState {
    Idle = 0,
    Searching = 1,
    SearchTimedOut = 2,
    TestRunning = 3,
    Diagnosing = 4,
    Done = 5
};

class LinkEngine {
  public:
    static constexpr size_t kStations = 50;

    virtual ~LinkEngine() = default;
    virtual uint32_t ReadMessageQueue() = 0;
    virtual uint32_t SetTestState(int state) = 0;
    virtual int GetTestState() const = 0;
    virtual void ResetLinkTest() = 0;
    virtual uint32_t SendTestFrame() = 0;
    virtual uint32_t SendSearchFrame() = 0;
    virtual uint32_t SendProbeFrame() = 0;
    virtual void HistoryStep() = 0;

    virtual LinkTestStation& station(size_t i) = 0;
    virtual LinkTestStation& current() = 0;
    virtual size_t currentStation() const = 0;
    virtual void setCurrentStation(size_t i) = 0;
    virtual size_t stationCount() const = 0;
    virtual uint16_t sequence() const = 0;
    virtual uint16_t expected() const = 0;
    virtual uint16_t lostLimit() const = 0;
    virtual void setLostLimit(uint16_t v) = 0;
    virtual bool replySeen() const = 0;
    virtual bool resetNoted() const = 0;
    virtual int64_t testStart() const = 0;
    // The log writers count the next record from now.
    virtual void setTestStart(int64_t t) = 0;
    virtual const std::string& diagnoseText() const = 0;
    virtual const std::vector<uint8_t>& lastReply() const = 0;
};

}  // namespace monitor
