// The machine's IP renewal programs per edition: their switches and exit
// codes in-process on a TestMachine, started through ShellExecuteEx as the
// applet starts them, in-process and as real processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "machine/programs/in_process_programs.h"
#include "machine/programs/renewal.h"
#include "platform/net/iphlpapi.h"
#include "platform/ui/messages.h"
#include "platform/ui/shell.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"
#include "platform/win32/processes.h"
#include "tests/desktop_machine.h"

namespace {

using machine::RenewalProgram;
using machine::TestMachineOptions;
using win32::Edition;

// Without an access point the scenario is empty, so a wireless adapter never gets a link and its
// renewal fails.
TestMachineOptions machineOf(Edition e, int adapters, int wired, bool accessPoint = true) {
    TestMachineOptions o;
    o.edition = e;
    o.adapters = adapters;
    o.wired = wired;
    if (!accessPoint) o.scenario = sim::air::Scenario{};
    return o;
}

// One entry per interface, in the order of readInterfaces(): wireless before wired. With one of
// each, {true, false} means only the wired lease is gone.
std::vector<bool> leasesHeld() {
    std::vector<bool> held;
    for (const auto& i : net::readInterfaces()) held.push_back(i.lease.held());
    return held;
}

TEST(RenewalPrograms, SwitchesPerEditionAndTheirExitCodes) {
    // Steps run in order on one machine and build on each other: held is the state after this step
    // and the starting point of the next.
    struct Step {
        RenewalProgram program;
        std::vector<std::string> args;
        int exit;
        std::vector<bool> held;  // after the step
    };
    struct Case {
        const char* what;
        TestMachineOptions options;
        std::vector<Step> steps;
    };
    // The wired adapter's name. Given after /release it limits the step to that interface, so the
    // leases go from {true, true} to {true, false}.
    const std::string wired = "{8E3C5A10-0D1B-4F2A-9C6E-000000000001}";
    // The table covers the edges as well: switches in capitals or with a dash work, while an
    // unknown adapter, another edition's switch or no switch at all exits 1 and leaves the leases
    // alone. Exit 0 needs only one interface to succeed, as the first step on 95 shows, where the
    // wireless lease stays held.
    const Case cases[] = {
        {"xp",
         machineOf(Edition::WinXP, 1, 1),
         {{RenewalProgram::Ipconfig, {"/release"}, 0, {false, false}},
          {RenewalProgram::Ipconfig, {"/RENEW"}, 0, {true, true}},
          {RenewalProgram::Ipconfig, {"/release", wired}, 0, {true, false}},
          {RenewalProgram::Ipconfig, {"/renew", "no such adapter"}, 1, {true, false}},
          {RenewalProgram::Ipconfig, {"/all"}, 0, {true, false}},
          {RenewalProgram::Ipconfig, {"/release_all"}, 1, {true, false}},
          {RenewalProgram::Ipconfig, {}, 1, {true, false}},
          {RenewalProgram::Ipconfig, {"-renew"}, 0, {true, true}}}},
        {"98",
         machineOf(Edition::Win98, 1, 0),
         {{RenewalProgram::Ipconfig, {"/release"}, 1, {true}},
          {RenewalProgram::Ipconfig, {"/release_all"}, 0, {false}},
          {RenewalProgram::Ipconfig, {"/renew_all"}, 0, {true}}}},
        // 95 has no driver: the wireless adapter is not started, the wired one works.
        {"95",
         machineOf(Edition::Win95, 1, 1),
         {{RenewalProgram::Qlipcfg, {"/release"}, 0, {true, false}},
          {RenewalProgram::Qlipcfg, {"/release_all"}, 1, {true, false}},
          {RenewalProgram::Qlipcfg2, {"/renew_all"}, 0, {true, true}},
          {RenewalProgram::Qlipcfg2, {"/renew"}, 1, {true, true}}}},
        {"xp without an access point",
         machineOf(Edition::WinXP, 1, 0, false),
         {{RenewalProgram::Ipconfig, {"/release"}, 0, {false}},
          {RenewalProgram::Ipconfig, {"/renew"}, 1, {false}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine::TestMachine m(c.options);
        if (m.edition() != Edition::Win95) {
            ASSERT_TRUE(m.start().ok);
        }
        // Gives the wireless adapter time to join, since a renewal before that would fail for lack
        // of a link.
        m.runFor(sched::seconds(3));
        for (const auto& s : c.steps) {
            // The command line is rebuilt only for the failure message; the program gets its
            // arguments as a list.
            std::string line = std::string(machine::renewalFileName(s.program));
            for (const auto& a : s.args) line += " " + a;
            SCOPED_TRACE(line);
            std::ostringstream out;
            m.run([&] {
                EXPECT_EQ(machine::runRenewalProgram(s.program, m.edition(), s.args, out), s.exit);
            });
            EXPECT_EQ(leasesHeld(), s.held) << out.str();
        }
    }
}

TEST(RenewalPrograms, FailingOnEveryInterfaceExitsOne) {
    machine::TestMachine m(machineOf(Edition::WinXP, 1, 1));
    ASSERT_TRUE(m.start().ok);
    // Scripted results live outside the machine object, so they are cleared before use and again
    // at the end, or they would reach into other tests.
    net::testing::clearIpHelperCalls();
    // Error 2 twice, once for each of the two interfaces. With no success left the program exits
    // 1, and both leases stay held.
    ASSERT_TRUE(net::testing::scriptIpHelper("IpReleaseAddress", {2, 2}));
    std::ostringstream out;
    m.run([&] {
        EXPECT_EQ(
            machine::runRenewalProgram(RenewalProgram::Ipconfig, m.edition(), {"/release"}, out),
            1);
    });
    EXPECT_EQ(leasesHeld(), (std::vector<bool>{true, true}));
    // Each lease is copied, only its DHCP flag is turned off, and it is written back. The renewal
    // then finds no interface to work on, which also counts as failure and has its own message.
    for (const auto& i : net::readInterfaces()) {
        net::Lease l = i.lease;
        l.dhcp = false;
        net::writeLease(i.adapterName, l);
    }
    m.run([&] {
        EXPECT_EQ(
            machine::runRenewalProgram(RenewalProgram::Ipconfig, m.edition(), {"/renew"}, out), 1);
    });
    EXPECT_NE(out.str().find("no adapter uses DHCP"), std::string::npos) << out.str();
    net::testing::clearIpHelperCalls();
}

// Started the way the applet starts them: hidden, waited for, exit code read.
win32::DWORD shellRun(const std::string& path, const char* parameters) {
    win32::SHELLEXECUTEINFOA info;
    // Without this flag the call would hand back no process handle, and there would be nothing to
    // wait for or to ask for the exit code. The handle then belongs to this function, which closes
    // it.
    info.fMask = win32::SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = path.c_str();
    info.lpParameters = parameters;
    info.nShow = win32::SW_HIDE;
    EXPECT_TRUE(win32::ShellExecuteEx(&info)) << path;
    // A value that no caller expects, so a program that gave no handle cannot pass for one that
    // exited with 0 or 1.
    if (!info.hProcess) return 0xFFFF;
    // The wait is bounded to 7 s. A timeout is recorded as a failure, and the code is still read
    // and the handle closed.
    EXPECT_EQ(win32::WaitForSingleObject(info.hProcess, 7000), win32::WAIT_OBJECT_0);
    win32::DWORD code = 0;
    win32::GetExitCodeProcess(info.hProcess, &code);
    win32::CloseHandle(info.hProcess);
    return code;
}

TEST(RenewalPrograms, ShellExecuteExRunsThemInProcessAtTheirPlaces) {
    struct Case {
        Edition edition;
        const char* path;
        const char* release;
    };
    // Both the folder and the switch depend on the edition: XP takes /release, while 98 and 95
    // want /release_all.
    const Case cases[] = {
        {Edition::WinXP, "C:\\WINDOWS\\system32\\ipconfig.exe", "/release"},
        {Edition::Win98, "C:\\WINDOWS\\ipconfig.exe", "/release_all"},
        {Edition::Win95, "C:\\WINDOWS\\SYSTEM\\qlipcfg2.exe", "/release_all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Only a wired adapter, so the lease can be released without starting the driver or
        // waiting for a link.
        machine::DesktopMachine m(machineOf(c.edition, 0, 1));
        m.machine.run([&] {
            EXPECT_EQ(shellRun(c.path, c.release), 0u);
            // The wrong switch comes after the release and must not change its result: the single
            // lease is still released below, and the usage text is in the collected output.
            EXPECT_EQ(shellRun(c.path, "/bogus"), 1u);
        });
        EXPECT_EQ(leasesHeld(), std::vector<bool>{false});
        EXPECT_NE(machine::takeProgramOutput().find("usage:"), std::string::npos);
    }
}

// A machine made without a program finds it neither in-process nor built.
TEST(RenewalPrograms, OneLeftOutIsNotFound) {
    TestMachineOptions o = machineOf(Edition::WinXP, 0, 1);
    o.without = {"ipconfig.exe"};
    machine::DesktopMachine m(o);
    m.machine.run([&] {
        win32::SHELLEXECUTEINFOA info;
        info.fMask = win32::SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = "C:\\WINDOWS\\system32\\ipconfig.exe";
        info.lpParameters = "/release";
        info.nShow = win32::SW_HIDE;
        EXPECT_FALSE(win32::ShellExecuteEx(&info));
        // Error 2 is file not found. The process handle stays null, so there is nothing to wait
        // for or close, and the lease is untouched.
        EXPECT_EQ(win32::GetLastError(), 2u);
        EXPECT_EQ(info.hProcess, nullptr);
    });
    EXPECT_EQ(leasesHeld(), std::vector<bool>{true});
}

TEST(RenewalPrograms, AsRealProcessesTheyReachTheMachinesLeases) {
    ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0);
    machine::DesktopMachine m(machineOf(Edition::WinXP, 1, 1));
    const std::string path = "C:\\WINDOWS\\system32\\ipconfig.exe";
    // With the in-process versions taken out, ShellExecuteEx has to start the built executables.
    // The registration outlives this machine, so it is put back at the end for the tests that
    // follow.
    machine::unregisterMachinePrograms(Edition::WinXP);
    m.machine.run([&] {
        // The wireless adapter's host is not running for a real child: only
        // the wired lease goes.
        EXPECT_EQ(shellRun(path, "/release"), 0u);
        // The second child runs after the first has exited, because shellRun waits; its wrong
        // switch changes no lease.
        EXPECT_EQ(shellRun(path, "/nonsense"), 1u);
    });
    // Read in this process after the children have ended, which shows that their change reached
    // the machine's shared state.
    EXPECT_EQ(leasesHeld(), (std::vector<bool>{true, false}));
    machine::registerMachinePrograms(Edition::WinXP);
}

}  // namespace
