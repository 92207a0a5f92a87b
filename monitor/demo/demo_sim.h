// The demo simulator behind "/s": answers the monitor's driver requests from
// records of its own that demo.ini sets, with drifting remote stations, a
// message queue, a port-status schedule and an error injector. The file is
// read again at every connect, so edits show while the monitor runs.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace monitor::demo {

struct Level {
    uint16_t value = 0, min = 0, max = 0;
};

struct DemoRemote {
    int phase = 0;
    int dropPeriod = 0;
    uint16_t channel = 0;
    Level localSignal, localNoise, remoteSignal, remoteNoise;
    uint16_t localRate = 20, localFlag = 0, localRateThreshold = 0, localFlagThreshold = 0;
    uint16_t remoteRate = 20, remoteFlag = 0, remoteRateThreshold = 0, remoteFlagThreshold = 0;
    std::array<uint8_t, 6> bssid{};
    std::string ssid, name;
};

struct DemoStatusValue {
    uint16_t current = 0, base = 0, alternate = 0, start = 0, end = 0;
    uint32_t counter = 0;
};

struct DemoQueueEntry {
    uint16_t type = 0, subType = 0, sequence = 0, remote = 0;
    std::array<uint8_t, 6> sender{};
};

class DemoSimulator {
  public:
    using Clock = std::function<int64_t()>;
    using Words = std::vector<uint16_t>;  // [0] length, [1] type, data

    static constexpr size_t kMaxRemotes = 32;
    static constexpr size_t kQueueSize = 100;
    static constexpr size_t kMaxLine = 159;

    // path: the demo file (relative paths from the current directory);
    // now: seconds, for the tick and the seed.
    explicit DemoSimulator(std::string path = "demo.ini", Clock now = {});

    int StartDemo() { return ReadDemoFile() ? 1 : 0; }
    bool ReadDemoFile();
    // The settings from a text, as the file would give them (also for fuzzing).
    void ReadDemoText(std::string_view text);
    uint32_t DemoConnect();
    uint32_t DemoGetInfo(std::span<uint16_t> ltv);
    uint32_t DemoAction(uint16_t code);
    uint32_t DemoSendDiagMsg(std::span<const uint8_t> frame);

    // What tests look at.
    uint16_t portStatus() const { return port_.current; }
    size_t remoteCount() const { return remotes_.size(); }
    size_t queueSize() const { return queue_.size(); }
    size_t currentRemote() const { return current_; }
    const DemoRemote& remote(size_t i) const { return remotes_.at(i); }
    const Words& record(uint16_t type) const { return records_.at(type); }

  private:
    void beginReading();
    void readLine(std::string_view line);
    bool applyKey(std::string_view line);
    void applyRemoteLine(std::string_view line);
    void derive();
    void DemoTick();
    void DriftRemote(DemoRemote& r);
    void DriftValue(Level& l);
    void StepStatusValue(DemoStatusValue& v);
    uint32_t DemoError(uint32_t result);
    void enqueue(const DemoQueueEntry& e);
    void answerQueue(std::span<uint16_t> ltv);
    void BuildDemoReply(const DemoQueueEntry& e, std::span<uint8_t> data);
    void BuildDemoStationList(const DemoQueueEntry& e, std::span<uint8_t> data);
    void answerScan(uint16_t count, std::span<uint16_t> ltv);
    std::array<uint8_t, 6> ownAddress() const;
    int nextRandom();
    Words& rec(uint16_t type) { return records_[type]; }

    std::string path_;
    Clock now_;
    std::map<uint16_t, Words> records_;
    std::vector<DemoRemote> remotes_;
    std::deque<DemoQueueEntry> queue_;
    DemoStatusValue card_, port_, driver_;
    size_t current_ = 0;
    bool roaming_ = false;
    uint16_t remoteInt_ = 0, remoteCap_ = 0;
    std::array<uint8_t, 11> remoteProfile_{};
    uint16_t diagnoseTime_ = 20;
    struct ErrorSlot {
        uint32_t code = 0;
        int64_t start = 0, duration = 0;
        uint64_t counter = 0;
    } error_;
    int64_t dropoutLow_ = 0, dropoutHigh_ = 0;
    int dropCounter_ = 0;
    int scanCounter_ = 0;
    int tallyIndex_ = 0;
    int roamingCounter_ = 0;
    int64_t lastTick_ = 0;
    bool firstTick_ = true;
    bool firstConnect_ = true;
    uint32_t seed_ = 1;
};

// The built-in records, as they stand before the file is read.
std::map<uint16_t, DemoSimulator::Words> builtInDemoRecords();

}  // namespace monitor::demo
