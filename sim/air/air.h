// The air around the adapter: access points and stations of a scenario, the
// changes its timeline makes, and the answers they give to what the adapter
// sends: link-test replies and station lists, and, for an access point with a
// host behind it, ARP and ICMP echo replies so frames can be tested end to end.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "sim/air/delay_queue.h"
#include "sim/air/scenario.h"

namespace sim::air {

// A frame as a station's radio hears it: the 802.3 frame (destination,
// source, length, data) and how it arrived.
struct Heard {
    std::vector<uint8_t> frame;
    uint8_t signal = 0;
    uint8_t noise = 0;
    uint8_t rateCode = 110;  // 100 kbit/s units
};

class Radio {
  public:
    virtual ~Radio() = default;
    virtual MacAddress address() const = 0;
    virtual void airChanged() = 0;
    virtual void hear(const Heard& heard) = 0;
};

// Where the sending station is: joined to an access point, in an ad-hoc cell
// on a channel, or nowhere.
struct Position {
    const AccessPoint* joined = nullptr;
    uint16_t channel = 0;  // ad-hoc channel, 0 when not in a cell
};

class Air {
  public:
    explicit Air(Scenario scenario);
    Air(const Air&) = delete;
    Air& operator=(const Air&) = delete;

    // Starts the timeline, its times counted from now.
    void start();
    const Scenario& scenario() const { return scenario_; }
    const AccessPoint* accessPoint(const MacAddress& bssid) const;
    AccessPoint* findAccessPoint(std::string_view name);
    Station* findStation(std::string_view name);
    std::vector<const AccessPoint*> audibleAccessPoints() const;
    // Applies one change at once (the timeline uses it too) and tells the radios.
    void apply(const Event& e);
    void changed();

    void attach(Radio* radio);
    void detach(Radio* radio);

    // A frame a station put on the air; answers come back through hear().
    void transmit(Radio* from, const Position& where, std::span<const uint8_t> frame);

    // How long a peer takes to answer (well inside the tools' 200 ms).
    sched::Nanos replyDelay = sched::ms(20);
    uint64_t framesHeard() const { return framesHeard_; }
    uint64_t framesIgnored() const { return framesIgnored_; }

  private:
    void deliver(Radio* to, std::vector<uint8_t> frame, uint8_t signal, uint8_t noise,
                 sched::Nanos delay, uint8_t rate);
    void linkTest(Radio* from, const Position& where, std::span<const uint8_t> frame);
    // Whether node answers the test frame it now hears.
    bool answers(const MacAddress& node, uint16_t replyLoss);
    void network(Radio* from, const AccessPoint& ap, std::span<const uint8_t> frame);

    Scenario scenario_;
    std::vector<Radio*> radios_;
    DelayQueue queue_;
    uint64_t framesHeard_ = 0;
    uint64_t framesIgnored_ = 0;
    // Test frames each access point or station heard, for its reply-loss.
    std::map<MacAddress, uint32_t> testFramesHeard_;
};

// The address of the host behind an access point.
MacAddress hostAddress(const AccessPoint& ap);

}  // namespace sim::air
