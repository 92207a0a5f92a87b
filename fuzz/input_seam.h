// The status monitor's request seam over a fuzz input: every request but
// the gets succeeds and sends nothing anywhere; a target answers the gets
// (and, if it likes, the connects) from the input.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "adapter/lib/os_type.h"
#include "fuzz/fuzz_input.h"
#include "monitor/request_seam.h"

class InputSeam : public monitor::RequestSeam {
  public:
    explicit InputSeam(std::span<const uint8_t> in) : in_(in) {}
    bool usesRelay(uint32_t osType) const override { return osType == OS_WIN98; }
    uint32_t connect(std::string_view, DeviceIds) override { return 0; }
    uint32_t connectTest(std::string_view) override { return 0; }
    uint32_t globalConnect() override { return 0; }
    uint32_t globalDisconnect() override { return 0; }
    void globalClose() override {}
    uint32_t disconnect() override { return 0; }
    uint32_t action(uint16_t) override { return 0; }
    uint32_t putInfo(std::span<uint16_t>) override { return 0; }
    uint32_t sendDiagMsg(std::span<const uint8_t>, uint16_t) override { return 0; }

  protected:
    FuzzInput in_;
};
