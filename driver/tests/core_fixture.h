// A running adapter whose control block is then switched over to the fake
// adapter, so that a test sees every record the core sends and chooses every
// answer. The driver key is read as at any start; the fake answers with the
// records the simulated card held, at its resident firmware 8.40.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/tests/core_machine.h"
#include "driver/tests/cxf_fake_adapter.h"

namespace coretest {

struct CoreRig {
    void start(const std::function<void(kern::MapConfigSource&)>& values = {});
    void enable() {
        run([this] { QLEnableCard(a); });
    }
    void run(const std::function<void()>& body) { m->run(body); }

    // The types of the puts the core made, chip commands and error-word puts
    // left out.
    std::vector<uint16_t> configurationPuts() const;
    size_t downloads() const { return putsOf(0x0852).size(); }
    std::vector<FakeRequest> putsOf(uint16_t type) const;
    bool portEnabled() const { return a->ifb->f.portMask & 1; }

    FakeAdapter fake;  // outlives the machine, whose halt may still reach it
    std::unique_ptr<DriverMachine> m;
    kern::NdisAdapter* adapter = nullptr;
    QLAdapter* a = nullptr;
};

}  // namespace coretest
