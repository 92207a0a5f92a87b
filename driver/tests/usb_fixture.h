// A booted kernel on the simulated clock with one USB port, the upper
// layers as a recorder, and helpers to run the driver's calls as tasks.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "adapter/shared/ltv.h"
#include "base/bytes.h"
#include "driver/tests/usb_test_device.h"
#include "driver/usb/device.h"
#include "driver/usb/requests.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/usb_bus.h"
#include "platform/sched/scheduler.h"

namespace usbtest {

// Records what the transport hands up.
struct RecordingUpper : USBUpperLayers {
    struct Record {
        uint16_t type;
        std::vector<uint8_t> data;
    };
    std::vector<Record> ring;
    std::vector<uint16_t> links;
    std::vector<std::array<uint32_t, 23>> tallies;
    std::vector<std::vector<uint8_t>> frames;  // payloads of the frames taken
    std::vector<int32_t> accounting;
    int timerRequests = 0;
    int deferredRuns = 0;
    std::function<void()> onDeferred;

    void sendAccounting(int32_t count) override { accounting.push_back(count); }
    bool receiveFrame(USBMessage* m) override {
        frames.emplace_back(m->payload(), m->payload() + m->payloadLength);
        return true;
    }
    void requestTimer() override { ++timerRequests; }
    void deferredWork() override {
        ++deferredRuns;
        if (onDeferred) onDeferred();
    }
    void queueRecord(uint16_t type, std::span<const uint8_t> data) override {
        ring.push_back({type, std::vector<uint8_t>(data.begin(), data.end())});
    }
    void setLinkStatus(uint16_t value) override { links.push_back(value); }
    void addTallies(std::span<const uint32_t, 23> c) override {
        std::array<uint32_t, 23> a{};
        std::copy(c.begin(), c.end(), a.begin());
        tallies.push_back(a);
    }
    size_t ringCount(uint16_t type) const {
        size_t n = 0;
        for (auto& r : ring) n += r.type == type;
        return n;
    }
};

// The kernel, one port and the recorder. Faults the kernel reports fail the
// test at its end.
class Machine {
  public:
    explicit Machine(win32::Edition edition = win32::Edition::WinXP, int cpus = 1);
    virtual ~Machine();

    // Runs body as a passive task to its end (other tasks run meanwhile).
    void run(const std::function<void()>& body);
    void runFor(sched::Nanos d) { sched.runFor(d); }
    sched::Nanos now() const { return sched.now(); }

    // Creates the device in a task; null when the creation failed.
    USBDevice* create(uint32_t options = 0, uint16_t retire = 250, uint16_t cacheSeconds = 3);
    void destroy();
    uint16_t request(uint16_t type, std::vector<uint16_t> data, LTV* answer);
    uint16_t get(uint16_t type, LTV* answer, size_t room = 32);
    uint16_t put(uint16_t type, std::vector<uint16_t> data) {
        return request(type, std::move(data), nullptr);
    }

    // A get in a task of its own that the test lets wait; result and the
    // time it ended are filled in when it returns.
    struct PendingGet {
        LTV answer;
        uint16_t result = 0xFFFF;
        sched::Nanos ended = 0;
    };
    std::shared_ptr<PendingGet> startGet(uint16_t type, size_t room = 8);

    size_t controlsWith(uint8_t request) const;
    std::vector<uint16_t> features() const;  // SET_FEATURE selectors sent to the interface

    std::filesystem::path dir;
    sched::Scheduler sched;
    std::vector<std::string> faults;
    kern::Kernel kernel;
    kern::UsbBus bus;
    kern::UsbPort& port;
    RecordingUpper upper;
    USBDevice* device = nullptr;
};

}  // namespace usbtest
