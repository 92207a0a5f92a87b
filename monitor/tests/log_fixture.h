// A monitor on the simulated clock at a fixed calendar time, with its
// resource library, a healthy scripted adapter, a link test sheet's log
// settings and a working directory of its own that holds "log".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "monitor/log/log_settings.h"
#include "monitor/resources.h"
#include "monitor/tests/desk_fixture.h"
#include "monitor/tests/inert_areas.h"

namespace monitor::testing {

// 2026/03/14 09:26:00 UTC: the machine's local time.
inline constexpr int64_t kCalendarSeconds = 1773480360;
inline constexpr Mac kOwnMac{0x00, 0x60, 0x1D, 0x0A, 0x0B, 0x0C};
inline constexpr Mac kApMac{0x00, 0x60, 0x1D, 0x11, 0x22, 0x33};

class LogFixture : public DeskFixture {
  protected:
    testing::CoreAreas parts;
    Monitor m{seam, parts};
    // What the tool sheets see of m.
    MonitorToolSheetHost toolHost{m};
    LogSettings s;
    std::filesystem::path work = machine.root() / "work";

    void SetUp() override {
        cpu.setCalendarBase(kCalendarSeconds * 1'000'000'000LL);
        seam.healthyAdapter();
        ASSERT_TRUE(LoadResourceLibrary(m, kResourceLibrary));
        m.programFolder = "C:\\Program Files\\Tarnet";
        m.appName = "SMKIV";
        ResetMonitorState(m);
        m.card.ownName = "STATION-7";
        m.card.ownMac = kOwnMac;
        m.card.channel = 11;
        m.card.portStatus = 4;
        m.card.currentBssid = kApMac;
        std::filesystem::create_directories(work / "log");
        std::filesystem::current_path(work);
        s = InitialLogSettings(toolHost, kLinkLogKind);
    }
    ~LogFixture() override {
        closeDesk();
        FreeResourceLibrary(m);
    }
    void onCpu(std::function<void()> body, sched::Nanos time = sched::ms(1)) {
        runOnUi(std::move(body), time);
    }
    // A Windows path relative to the working directory, on this host.
    std::filesystem::path host(std::string name) const {
        std::replace(name.begin(), name.end(), '\\', '/');
        return work / name;
    }
    std::string file(const std::string& name) const {
        std::ifstream in(host(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The log as written against its golden file (rewritten instead when
    // TARNET_UPDATE_GOLDEN is set).
#ifdef TARNET_LOG_GOLDEN_DIR
    void expectGolden(const std::string& name, const std::string& golden) const {
        const std::string written = file(name);
        const std::filesystem::path path = std::filesystem::path(TARNET_LOG_GOLDEN_DIR) / golden;
        if (std::getenv("TARNET_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << written;
        std::ifstream in(path, std::ios::binary);
        const std::string expected((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(written, expected) << golden;
    }
#endif
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(host(name), std::ios::binary) << bytes;
    }
};

}  // namespace monitor::testing
