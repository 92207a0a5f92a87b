// A request seam that a test scripts, on the shared recording driver:
// records answered by type, results by type or for every request, and a
// log of what was called.
#pragma once

#include <map>
#include <string>

#include "adapter/lib/os_type.h"
#include "monitor/request_seam.h"
#include "testing/recording_driver.h"

namespace monitor::testing {

class FakeSeam final : public RequestSeam, public fakes::RecordingDriver {
  public:
    bool usesRelay(uint32_t osType) const override { return osType == OS_WIN98; }
    std::map<uint16_t, uint32_t> getResults;
    uint32_t connectResult = 0, globalConnectResult = 0, actionResult = 0, diagResult = 0;
    uint32_t putResult = 0;

    uint32_t connect(std::string_view code, DeviceIds) override {
        calls.push_back("connect " + std::string(code));
        return connectResult;
    }
    uint32_t connectTest(std::string_view code) override {
        calls.push_back("connectTest " + std::string(code));
        return connectResult;
    }
    uint32_t globalConnect() override {
        calls.push_back("globalConnect");
        return globalConnectResult;
    }
    uint32_t globalDisconnect() override {
        calls.push_back("globalDisconnect");
        return 0;
    }
    void globalClose() override { calls.push_back("globalClose"); }
    uint32_t disconnect() override {
        calls.push_back("disconnect");
        return 0;
    }
    uint32_t action(uint16_t code) override {
        calls.push_back("action " + std::to_string(code));
        return actionResult;
    }
    uint32_t getInfo(std::span<uint16_t> ltv) override;
    uint32_t putInfo(std::span<uint16_t> ltv) override {
        puts.emplace_back(ltv.begin(), ltv.end());
        ltv[0] = 0x7777;  // the monitor must not see this
        return putResult;
    }
    uint32_t sendDiagMsg(std::span<const uint8_t> frame, uint16_t) override {
        calls.push_back("diag");
        frames.emplace_back(frame.begin(), frame.end());
        return diagResult;
    }
    // A connected adapter of the USB driver with a good link.
    void healthyAdapter();
};

}  // namespace monitor::testing
