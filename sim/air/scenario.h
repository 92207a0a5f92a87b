// The radio scenario of a machine: the access points and other stations in
// the air and what happens to them over time. Kept as a text file in the
// machine directory:
//
//   [access-point]            one section per access point
//   name = Tarnet-AP-1        up to 32 bytes, answered in link tests
//   bssid = 02:54:4E:AA:00:01
//   ssid = tarnet             up to 32 bytes
//   channel = 3               1 to 14
//   signal = 120              raw level, dBm = raw - 149
//   noise = 45
//   beacon-interval = 100
//   capability = 0x0001       0x0010 set means privacy: a key is needed
//   key = 0:0102030405        key index 0 to 3, 5 or 13 bytes in hex
//   host = 192.168.0.1        the network behind answers ARP and ping for it
//   station-list = 02:54:4E:00:00:10 Empfang   (may repeat)
//   reply-loss = 3            every 3rd test frame unanswered; 1: none answered
//   rate = 110                its replies' rate, 100 kbit/s: 10, 20, 50, 55, 80, 110
//   heard-signal = 90         what it reports of our frames (default: signal)
//   heard-noise = 40          (default: noise)
//
//   [station]                 another station (ad-hoc peer, link-test partner)
//   name, mac, ssid, channel, signal, noise, reply-loss, rate, heard-signal,
//   heard-noise as above
//
//   [timeline]                "<time> <name> <change>", times in s or ms
//   30s Tarnet-AP-1 signal=60
//   45s Tarnet-AP-1 out-of-range
//   60s Tarnet-AP-1 in-range
//   70s Tarnet-AP-1 rate=20
//   80s Tarnet-AP-1 reply-loss=2
//
//   [modem]                   a gateway modem on the subnet (modem_section.h)
//   name = HB-Gateway
//
//   [faults]                  what the adapters do wrong (fault_plan.h)
//   seed = 3
//   drop = 30% both
//
// '#' starts a comment. Parsing is strict: any unknown key, bad value or
// over-long field is an error with its line number.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sched/scheduler.h"
#include "sim/air/fault_plan.h"
#include "sim/air/modem_section.h"

namespace sim::air {

using MacAddress = std::array<uint8_t, 6>;

struct WepKey {
    uint8_t index = 0;
    std::vector<uint8_t> bytes;  // 5 or 13
};

struct StationListEntry {
    MacAddress mac{};
    std::string name;
};

inline constexpr uint8_t kDefaultRate = 110;

// What a node answering link tests says and how its answers sound, beyond
// its own signal and noise.
struct Answering {
    uint16_t replyLoss = 0;  // 0: every test frame answered
    uint8_t rate = kDefaultRate;
    std::optional<uint8_t> heardSignal, heardNoise;
};

struct AccessPoint : Answering {
    std::string name;
    MacAddress bssid{};
    std::string ssid;
    uint16_t channel = 1;
    uint8_t signal = 100;
    uint8_t noise = 45;
    uint16_t beaconInterval = 100;
    uint16_t capability = 0x0001;
    std::optional<WepKey> key;
    std::optional<std::array<uint8_t, 4>> host;
    std::vector<StationListEntry> stationList;
    bool inRange = true;
    bool privacy() const { return (capability & 0x0010) != 0; }
};

struct Station : Answering {
    std::string name;
    MacAddress mac{};
    std::string ssid;
    uint16_t channel = 1;
    uint8_t signal = 100;
    uint8_t noise = 45;
    bool inRange = true;
};

struct Event {
    enum class Kind : uint8_t { Signal, Noise, OutOfRange, InRange, Rate, ReplyLoss };
    sched::Nanos at = 0;
    std::string target;  // an access point's or station's name
    Kind kind = Kind::Signal;
    uint16_t value = 0;
};

struct Scenario {
    std::vector<AccessPoint> accessPoints;
    std::vector<Station> stations;
    std::vector<Event> timeline;
    std::vector<FaultPlan> faults;
    std::vector<ModemSetup> modems;
};

inline constexpr const char* kScenarioFile = "radio.scenario";
inline constexpr size_t kMaxNodes = 64;
inline constexpr size_t kMaxEvents = 1024;
inline constexpr size_t kMaxFaultPlans = 8;
inline constexpr size_t kMaxModems = 20;
inline constexpr size_t kMaxScenarioBytes = size_t{1} << 20;

struct ParseResult {
    std::optional<Scenario> scenario;
    std::string error;  // "line N: ..." when scenario is empty
};

ParseResult parseScenario(std::string_view text);
std::string formatScenario(const Scenario& s);
// Two access points on different channels, one of them open with a host.
Scenario defaultScenario();

// The scenario file of a machine directory: a regular file (or a link to
// one) of at most kMaxScenarioBytes.
ParseResult loadScenario(const std::filesystem::path& machineDir);
// Writes the default scenario (tarnet-machine create); false when it cannot.
bool writeDefaultScenario(const std::filesystem::path& machineDir);
// Writes this scenario there, whole or not at all.
bool writeScenario(const std::filesystem::path& machineDir, const Scenario& scenario);

std::optional<MacAddress> parseMac(std::string_view text);
// The rate codes an answer may carry.
bool validRate(uint16_t code);
std::string formatMac(const MacAddress& mac);

}  // namespace sim::air
