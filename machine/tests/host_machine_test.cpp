// The whole machine in-process: the host enters the test driver, starts the
// installed adapters with their driver keys, and a tool's Win32 calls reach
// the driver by the edition's road.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine/host/test_machine.h"
#include "machine/tests/host_fixture.h"
#include "machine/tests/host_probe.h"
#include "machine/tests/host_test_driver.h"
#include "platform/win32/errors.h"
#include "testing/case_names.h"

using machine::DriverChoice;
using machine::TestMachine;
using machine::TestMachineOptions;
using win32::Edition;
using namespace hosttest;

namespace {

// Compares whole lines, so a report line must match to the last character, including the adapter's
// name.
bool hasLine(const machine::HostReport& r, const std::string& text) {
    return std::any_of(r.lines.begin(), r.lines.end(),
                       [&](const std::string& l) { return l == text; });
}

// One request and what must come back, with an error for each road since the relay passes on its
// own codes. An answer takes 10 bytes plus two for each unit of length: 20 gives 50, 4097 gives
// 8204 and just fills the request, 4098 would need 8206 and is refused.
struct RoadCase {
    uint16_t function;
    uint16_t length;
    uint32_t oid;
    bool ok;
    win32::DWORD returned;
    win32::DWORD ntError;   // 2000/XP and NT 4: NDIS's status as Windows maps it
    // The relay gives one code for a refusing driver and for a request too long, where the NT road
    // tells them apart.
    win32::DWORD vxdError;  // 98/ME: the relay's
};

// clang-format off
const RoadCase kRoadCases[] = {
    {UIL_FUNC_GET_INFO, 20,   OID_UIL_REQUEST, true,  10 + 40,   0, 0},
    {UIL_FUNC_GET_INFO, 4097, OID_UIL_REQUEST, true,  kUilRequestBytes, 0, 0},  // the longest record fits exactly
    {UIL_FUNC_CONNECT,  0,    OID_UIL_REQUEST, true,  10,        0, 0},
    {kTestPend,         7,    OID_UIL_REQUEST, true,  10 + 14,   0, 0},          // the relay answers at once
    {kTestRefuse,       2,    OID_UIL_REQUEST, false, 0, win32::ERROR_GEN_FAILURE, kRelayQueryFailed},
    {UIL_FUNC_GET_INFO, 4098, OID_UIL_REQUEST, false, 0, win32::ERROR_INSUFFICIENT_BUFFER, kRelayQueryFailed},
    {UIL_FUNC_GET_INFO, 2,    0x00010101,      false, 0, win32::ERROR_NOT_SUPPORTED, kRelayRefused},
};
// clang-format on

class EditionRoad : public ::testing::TestWithParam<Edition> {};

TEST_P(EditionRoad, ToolReachesTheDriverWithTheSameBytesAndItsRules) {
    TestMachine m(withTestDriver(GetParam()));
    ASSERT_TRUE(m.start().ok);
    const bool relay = GetParam() == Edition::Win98 || GetParam() == Edition::WinME;
    m.run([&] {
        const win32::HANDLE device = openDevice(toolDevice(m));
        ASSERT_NE(device, win32::INVALID_HANDLE_VALUE) << win32::GetLastError();
        for (const RoadCase& c : kRoadCases) {
            SCOPED_TRACE(testing::Message() << "function " << c.function << " length " << c.length);
            const ProbeResult r = sendProbe(device, c.function, c.length, c.oid);
            EXPECT_EQ(r.ok, c.ok);
            EXPECT_EQ(r.returned, c.returned);
            // For the requests that succeed both columns hold 0, which sendProbe reports without
            // asking GetLastError.
            EXPECT_EQ(r.error, relay ? c.vxdError : c.ntError);
            if (c.ok) {
                // The expected answer is rebuilt from the same pattern: data bytes inverted up to
                // the written end, the status set and the default tag in the handle field. A
                // refused request's buffer is not compared.
                EXPECT_EQ(r.buffer, answeredProbe(c.function, c.length, kDefaultTag));
            }
        }
        EXPECT_TRUE(win32::CloseHandle(device));
    });
}

// Win95 is left out because no driver runs there; its own test below covers the relay without one.
INSTANTIATE_TEST_SUITE_P(Editions, EditionRoad,
                         ::testing::Values(Edition::Win98, Edition::WinME, Edition::NT4,
                                           Edition::Win2000, Edition::WinXP),
                         [](const auto& info) {
                             return tarnet::testing::editionCaseName(info.param);
                         });

TEST(HostMachine, EachAdapterStartsWithItsOwnDriverKey) {
    TestMachine m(withTestDriver(Edition::WinXP, 2));
    // Written before start, so that the value is in the key when the adapter initializes.
    m.setDriverValue(2, "TestTag", 0x2222);
    const machine::HostReport report = m.start();
    EXPECT_TRUE(report.ok) << report.text();
    EXPECT_TRUE(hasLine(report, "driver HOSTTEST.SYS: registered as NDIS 5.1")) << report.text();
    EXPECT_TRUE(hasLine(report, "adapter 2 (" + m.installed(2).name + "): started"))
        << report.text();
    m.run([&] {
        for (int n : {1, 2}) {
            const win32::HANDLE device = openDevice(m.installed(n).netCfgInstanceId);
            const ProbeResult r = sendProbe(device, UIL_FUNC_GET_INFO, 3);
            // The tag in the answer tells which key the driver read: 0x2222 must come from adapter
            // 2, and adapter 1 must keep the default, so a value shared between them would fail
            // here.
            EXPECT_EQ(r.buffer, answeredProbe(UIL_FUNC_GET_INFO, 3, n == 1 ? kDefaultTag : 0x2222));
            win32::CloseHandle(device);
        }
    });
}

TEST(HostMachine, AdapterThatFailsToInitializeIsReportedAndHasNoDevice) {
    TestMachine m(withTestDriver(Edition::Win2000));
    // Without this value the driver's initialization fails, which gives the failing adapter the
    // test needs.
    m.deleteDriverValue(1, "Environment");
    const machine::HostReport report = m.start();
    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(hasLine(report, "adapter 1 (" + m.installed(1).name +
                                    "): initialization failed with NDIS status 0xC0000001"))
        << report.text();
    m.run([&] {
        EXPECT_EQ(openDevice(m.installed(1).netCfgInstanceId), win32::INVALID_HANDLE_VALUE);
        EXPECT_EQ(win32::GetLastError(), win32::DWORD(win32::ERROR_FILE_NOT_FOUND));
    });
}

TEST(HostMachine, MissingDriverModuleLeavesTheAdaptersUnstarted) {
    TestMachineOptions o;
    o.driver = DriverChoice{"NOSUCH.SYS", nullptr, "QLKIV51B"};
    TestMachine m(o);
    const machine::HostReport report = m.start();
    EXPECT_FALSE(report.ok);
    // Exactly two lines: the driver's own failure, then one for the adapter, which is still
    // reported although it was not started.
    ASSERT_EQ(report.lines.size(), 2u) << report.text();
    // Only the start is compared, as the line goes on with the place that was searched.
    EXPECT_TRUE(report.lines[0].starts_with("driver NOSUCH.SYS: NOSUCH.SYS is not in "))
        << report.text();
    EXPECT_EQ(report.lines[1], "adapter 1 (" + m.installed(1).name + "): not started, no driver");
    m.run([&] {
        EXPECT_EQ(openDevice(m.installed(1).netCfgInstanceId), win32::INVALID_HANDLE_VALUE);
    });
}

TEST(HostMachine, NoDriverRunsOn95AndTheToolsFindNone) {
    TestMachine m(Edition::Win95);
    const machine::HostReport report = m.start();
    // An edition without a driver is no failure, in contrast to a module that is missing.
    EXPECT_TRUE(report.ok);
    EXPECT_TRUE(hasLine(report, "no driver runs on Windows 95: the tools find none"))
        << report.text();
    m.run([&] {
        EXPECT_EQ(openDevice("QUKIV41.VXD"), win32::INVALID_HANDLE_VALUE);
        EXPECT_EQ(win32::GetLastError(), win32::DWORD(win32::ERROR_FILE_NOT_FOUND));
        // A relay loads when opened, and without a driver it answers nothing.
        const win32::HANDLE relay = openDevice(kRelayFile);
        ASSERT_NE(relay, win32::INVALID_HANDLE_VALUE);
        // Opening succeeded, so the lack of a driver shows only now, in the request's error.
        const ProbeResult r = sendProbe(relay, UIL_FUNC_CONNECT, 2);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, kRelayNotRegistered);
        win32::CloseHandle(relay);
    });
}

TEST(HostMachine, NoDriverRunsOnNt4AndItsDosNameLeadsNowhere) {
    TestMachine m(Edition::NT4);
    EXPECT_TRUE(m.start().ok);
    m.run([&] {
        char target[64];
        EXPECT_EQ(win32::QueryDosDevice("QLKIV521", target, sizeof target), 0u);
        EXPECT_EQ(win32::GetLastError(), win32::DWORD(win32::ERROR_FILE_NOT_FOUND));
        // The definition succeeds without a look at its target. That nothing stands under the
        // kernel name comes out when the name is opened.
        EXPECT_TRUE(
            win32::DefineDosDevice(win32::DDD_RAW_TARGET_PATH, "QLKIV521", "\\Device\\QLKIV521"));
        EXPECT_EQ(openDevice("QLKIV521"), win32::INVALID_HANDLE_VALUE);
        EXPECT_EQ(win32::GetLastError(), win32::DWORD(win32::ERROR_FILE_NOT_FOUND));
    });
}

TEST(HostMachine, StopHaltsTheLastAdapterFirstAndOpenDevicesGoQuiet) {
    TestMachine m(withTestDriver(Edition::WinXP, 2));
    ASSERT_TRUE(m.start().ok);
    EXPECT_TRUE(m.host().port(0).plugged());
    // Kept outside the lambda, as the handle has to live on past the stop.
    win32::HANDLE device = win32::INVALID_HANDLE_VALUE;
    m.run([&] { device = openDevice(m.installed(1).netCfgInstanceId); });
    const machine::HostReport report = m.stop();
    const std::vector<std::string> expected{"adapter 2 (" + m.installed(2).name + "): halted",
                                            "adapter 1 (" + m.installed(1).name + "): halted",
                                            "driver HOSTTEST.SYS: stopped"};
    // The whole list is compared, so the order counts: adapters in reverse, the driver after the
    // last of them.
    EXPECT_EQ(report.lines, expected);
    EXPECT_FALSE(m.host().port(0).plugged());
    m.run([&] {
        const ProbeResult r = sendProbe(device, UIL_FUNC_GET_INFO, 2);
        EXPECT_FALSE(r.ok);
        // The handle is still known, hence no invalid-handle error: its device is gone. It must be
        // closed all the same, or it would stay in the count checked at the end.
        EXPECT_EQ(r.error, win32::DWORD(win32::ERROR_DEVICE_NOT_CONNECTED));
        EXPECT_TRUE(win32::CloseHandle(device));
    });
    EXPECT_EQ(m.host().devices().openHandles(), 0u);
}

TEST(HostMachine, RelayAnswersNoMoreOnceItsAdapterHalted) {
    TestMachine m(withTestDriver(Edition::WinME));
    ASSERT_TRUE(m.start().ok);
    win32::HANDLE relay = win32::INVALID_HANDLE_VALUE;
    m.run([&] {
        relay = openDevice(kRelayFile);
        EXPECT_TRUE(sendProbe(relay, UIL_FUNC_CONNECT, 2).ok);
    });
    m.stop();
    m.run([&] {
        const ProbeResult r = sendProbe(relay, UIL_FUNC_CONNECT, 2);
        EXPECT_FALSE(r.ok);
        // The same answer as from a relay on Windows 95 that never had a driver: the stop took the
        // registration back.
        EXPECT_EQ(r.error, kRelayNotRegistered);
        win32::CloseHandle(relay);
    });
}

}  // namespace
