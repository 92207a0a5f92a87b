// A connected control layer over the fake adapter, with the core's ring.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "driver/cxf/cxf.h"
#include "driver/tests/cxf_fake_adapter.h"
#include "platform/sched/scheduler.h"

class CxfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CXFConnect(ifb, 0);
        CXFRegisterRing(ifb, ring);
    }
    // Control 16 as the enable path runs it; the log starts empty after it.
    void initialize() {
        ASSERT_EQ(CXFControl(ifb, CXF_CTL_INITIALIZE), CXF_SUCCESS);
        adapter.log.clear();
    }
    // A get with the caller's room of `length` words.
    LTV get(uint16_t type, uint16_t length, uint16_t* result = nullptr) {
        LTV record{type, std::vector<uint16_t>(length - 1u), true};
        const uint16_t r = CXFGetInfo(ifb, record);
        if (result) *result = r;
        return record;
    }
    uint16_t put(uint16_t type, std::vector<uint16_t> words) {
        return CXFPutInfo(ifb, LTV{type, std::move(words), true});
    }
    size_t puts() const {
        size_t n = 0;
        for (const auto& r : adapter.log) n += !r.get;
        return n;
    }

    sched::Scheduler scheduler;
    FakeAdapter adapter;
    IFB ifb{adapter};
    std::array<uint16_t, 1024> ring{};
};
