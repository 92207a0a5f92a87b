// The IP renewal after a profile is selected, with the applet module loaded
// on a whole machine: the real driver, IP Helper with its leases, and the
// machine's renewal programs in-process at their places. Each row selects
// profile 1 through SMConfigure(0x201) and reads what IP Helper did, which
// programs ran, the progress dialog's texts and the message boxes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "adapter/lib/registry_helpers.h"
#include "applet/applet_state.h"
#include "applet/exports.h"
#include "applet/renewal/ip_renewal.h"
#include "applet/resources.h"
#include "applet/status/status_objects.h"
#include "applet/store/adapter_list.h"
#include "applet/store/profile_store.h"
#include "applet/tests/cancelled_editor.h"
#include "applet/tests/recording_requests.h"
#include "machine/host/test_machine.h"
#include "platform/net/interfaces.h"
#include "platform/net/iphlpapi.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user32.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"
#include "platform/win32/process_log.h"
#include "platform/win32/registry.h"
#include "platform/win32/threads.h"
#include "testing/driver_records.h"

namespace {

using namespace win32;

constexpr const char* kStore = "Software\\norvex wireless networking\\Driver";
// A description that changes the road taken: on 98 the renewal then goes through IP Helper without
// programs, and on ME through both.
constexpr const char* kRq480 = "wireless PC card RQ480";
// Control in the progress dialog whose text select() samples.
constexpr int kRenewText = 2165;

const std::string k1341 = "Renewing IP address failed!";
const std::string k1342 =
    "No wireless connection was established. A new IP address was not requested!";

// Built ahead of the machine, as a base or an earlier local, so that the folder is known by then.
// A value already set is kept.
struct BinFolder {
    BinFolder() { ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0); }
};

// The defaults describe an XP machine with one adapter in reach of its access point. An empty list
// is an expectation too: no calls, no programs or no boxes.
struct Row {
    const char* name;
    Edition edition = Edition::WinXP;
    int adapters = 1;
    int wired = 0;
    // When false, the machine gets an empty air scenario, so the card finds nothing to join.
    bool accessPoint = true;
    // Stored as the profile's TCPIPBehavior; with 0 the selection renews nothing.
    DWORD tcpip = 1;
    // Runs after the applet is loaded and the IP Helper log is cleared, but before the profile is
    // selected, so results scripted here are not wiped.
    std::function<void(machine::TestMachine&)> setup = {};
    // What IP Helper released and renewed ("release 2: 0"), by the applet
    // and by the programs it ran.
    std::vector<std::string> calls = {};
    // The programs started: file name, arguments, and " hidden".
    std::vector<std::string> programs = {};
    std::vector<std::string> boxes = {};
    // A text the progress dialog showed, when given.
    std::string progress = {};
};

// One machine with the applet loaded and profile 1 stored but not yet selected. Tests call
// select() and then read the logs of IP Helper and of the started programs, which live outside
// this class and must be cleared or counted from a mark.
class RenewalOnMachine : private BinFolder {
  public:
    explicit RenewalOnMachine(const Row& row) : m_(optionsOf(row)) {
        desk_.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(IDOK); });
        // No driver runs on Windows 95, so there is no host to start there.
        if (row.edition != Edition::Win95) {
            const machine::HostReport started = m_.start();
            EXPECT_TRUE(started.ok) << started.text();
        }
        m_.runFor(sched::seconds(3));
        const char* file = row.edition == Edition::WinXP ? "QNKIV51B.CPL" : "QNKIV51.CPL";
        path_ = systemFolder(row.edition) + "\\" + file;
        m_.run([&] { module_ = LoadLibrary(path_.c_str()); });
        if (!module_) {
            ADD_FAILURE() << "cannot load " << path_ << ": " << lastModuleLoadError();
            std::abort();
        }
        // Slot and subkey carry the same number, 01, which is what 0x201 selects. No keys are
        // written, as "tarnet" is an open network.
        const std::string profile = std::string(kStore) + "\\Config01";
        WriteRegString(win32::HKEY_LOCAL_MACHINE, kStore, "Config01", "open");
        WriteRegString(win32::HKEY_LOCAL_MACHINE, profile, "ConfigName", "open");
        WriteRegString(win32::HKEY_LOCAL_MACHINE, profile, "DesiredSSID", "tarnet");
        WriteRegDword(win32::HKEY_LOCAL_MACHINE, profile, "TCPIPBehavior", row.tcpip);
    }
    ~RenewalOnMachine() {
        // A test that has already freed the module sets the handle to null, and it must not be
        // freed twice.
        if (module_) m_.run([&] { FreeLibrary(module_); });
        desk_.shutdown();
        m_.runFor(sched::ms(1));
    }

    static machine::TestMachineOptions optionsOf(const Row& row) {
        machine::TestMachineOptions o;
        o.edition = row.edition;
        o.adapters = row.adapters;
        o.wired = row.wired;
        if (!row.accessPoint) o.scenario = sim::air::Scenario{};
        return o;
    }

    // Selects profile 1 as the monitor does, the clock stepped so that the
    // progress dialog's texts can be read while it runs.
    int select(std::vector<std::string>* texts) {
        auto fn = reinterpret_cast<int (*)(uint32_t)>(GetProcAddress(module_, kSMConfigureExport));
        int result = -1;
        bool done = false;
        // Spawned and not run to its end, because the calling thread has to step the clock and
        // look at the dialog while the command is still working. The lambda refers to locals of
        // this function, so the function should not return before it is done.
        m_.scheduler().spawn(
            [&] {
                result = fn(0x201);
                done = true;
            },
            {"applet caller"});
        // At most 1200 steps of 50 ms, one minute of machine time. A command that hangs then fails
        // the check on done instead of looping forever.
        for (int step = 0; !done && step < 1200; ++step) {
            m_.runFor(sched::ms(50));
            const HWND dialog = desk_.activeModal();
            char text[600] = {};
            // Adds a text when it differs from the last one kept, so a text shown over many steps
            // appears once. Without the dialog or with an empty control, nothing is added.
            if (dialog && GetDlgItemText(dialog, kRenewText, text, sizeof text) > 0 &&
                (texts->empty() || texts->back() != text))
                texts->push_back(text);
        }
        EXPECT_TRUE(done);
        return result;
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : desk_.messageBoxes()) out.push_back(b.text);
        return out;
    }

    ui::Desktop desk_;
    machine::TestMachine m_;
    std::string path_;
    HMODULE module_ = nullptr;
};

// Turns the IP Helper log into lines such as "release 2: 0", interface index and then result.
// Other calls, such as GetAdaptersInfo, are left out. The log reaches back to the last clear.
std::vector<std::string> releasesAndRenewals() {
    std::vector<std::string> out;
    for (const auto& c : net::testing::ipHelperCalls()) {
        if (c.call == "IpReleaseAddress")
            out.push_back("release " + std::to_string(c.index) + ": " + std::to_string(c.result));
        else if (c.call == "IpRenewAddress")
            out.push_back("renew " + std::to_string(c.index) + ": " + std::to_string(c.result));
    }
    return out;
}

// The process log keeps growing over the tests, so the caller notes its size beforehand and passes
// it as the first entry to read.
std::vector<std::string> programsSince(size_t first) {
    std::vector<std::string> out;
    const auto log = readProcessLog();
    for (size_t i = first; i < log.size(); ++i) {
        const auto& s = log[i].start;
        // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name
        // is kept.
        const std::string file = s.program.substr(s.program.find_last_of('\\') + 1);
        // The command line after the program's path, quoted or not.
        std::string args = s.commandLine;
        // For a command line of "X\ipconfig.exe" in quotes followed by /renew, cutting after the
        // path leaves the closing quote and " /renew". The next step drops the quote, and the
        // result reads "ipconfig.exe /renew".
        if (const size_t at = args.find(s.program); at != std::string::npos)
            args = args.substr(at + s.program.size());
        if (!args.empty() && args.front() == '"') args.erase(0, 1);
        out.push_back(file + args + (s.show == SW_HIDE ? " hidden" : ""));
    }
    return out;
}

class Renewal : public ::testing::TestWithParam<Row> {};

// The order matters: clear the log, script the row's failures, mark the process log, and then
// select. The machine's own start has already passed, so what is counted comes from the selection.
TEST_P(Renewal, AfterSelectingAProfile) {
    const Row& row = GetParam();
    RenewalOnMachine a(row);
    net::testing::clearIpHelperCalls();  // and what was scripted
    if (row.setup) row.setup(a.m_);
    const size_t before = readProcessLog().size();
    std::vector<std::string> texts;
    // Selecting returns 0 in each row, even where the renewal fails. A failure shows in the logs
    // and the message box, not in the result.
    EXPECT_EQ(a.select(&texts), 0);
    // The switch outlives this machine, so it is reset before the next row. The check above is an
    // EXPECT, which does not return early and skip this line.
    setThreadCreationFails(false);
    EXPECT_EQ(releasesAndRenewals(), row.calls);
    EXPECT_EQ(programsSince(before), row.programs);
    EXPECT_EQ(a.boxTexts(), row.boxes);
    // Texts are sampled every 50 ms and a brief one may be missed, so the row's text just has to
    // be among them.
    if (!row.progress.empty()) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), row.progress), texts.end())
            << ::testing::PrintToString(texts);
    }
    // Also drops scripted results a row did not use up, which would otherwise reach the next test.
    net::testing::clearIpHelperCalls();
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// Queues results for the coming calls of one function, taken in turn. With {2} the first release
// answers 2 and the second is carried out, giving "release 2: 2" and then "release 2: 0".
void script(const char* call, std::vector<DWORD> results) {
    EXPECT_TRUE(net::testing::scriptIpHelper(call, std::move(results))) << call;
}
void describeAsRq480(machine::TestMachine& m, int adapters = 1) {
    for (int i = 1; i <= adapters; ++i) m.setDriverText(i, "DriverDesc", kRq480);
}
// Copies the lease, changes the one flag and writes it back, so the other lease fields stay. Wired
// interfaces are passed over.
void dropDhcp(machine::TestMachine&) {
    for (const auto& i : net::readInterfaces()) {
        if (!i.wireless) continue;
        net::Lease l = i.lease;
        l.dhcp = false;
        net::writeLease(i.adapterName, l);
    }
}

// The text holds both the adapter's description and the network name, so it proves that the dialog
// was filled in from the card in use.
const std::string kUpdating =
    "Updating the IP address of the norvex wireless USB RQ630 connected to 'tarnet'...";
const std::vector<std::string> kXpTools{"ipconfig.exe /release hidden",
                                        "ipconfig.exe /renew hidden"};
// On 98 and ME the switches end in _all, while XP's take the plain form.
const std::vector<std::string> k9xTools{"ipconfig.exe /release_all hidden",
                                        "ipconfig.exe /renew_all hidden"};

// A release answering 2, file not found, is tried again, but a renewal answering 31 is not
// repeated. Where IP Helper is the road, no programs are expected. Where a tool does the work, its
// release and renewal still appear among the calls, since it runs in this process. MeBothPaths
// therefore lists two pairs, one from the applet and one from ipconfig.
INSTANTIATE_TEST_SUITE_P(
    Machines, Renewal,
    ::testing::Values(Row{.name = "XpOverIpHelper",
                          .setup = [](machine::TestMachine&) { script("IpReleaseAddress", {2}); },
                          .calls = {"release 2: 2", "release 2: 0", "renew 2: 0"},
                          .progress = kUpdating},
                      Row{.name = "Win98ByIpconfig",
                          .edition = Edition::Win98,
                          .calls = {"release 2: 0", "renew 2: 0"},
                          .programs = k9xTools},
                      Row{.name = "MeBothPaths",
                          .edition = Edition::WinME,
                          .setup = [](machine::TestMachine& m) { describeAsRq480(m); },
                          .calls = {"release 2: 0", "renew 2: 0", "release 2: 0", "renew 2: 0"},
                          .programs = k9xTools},
                      Row{.name = "EmptyInstanceIdMatchesByDescription",
                          .edition = Edition::Win98,
                          .wired = 1,
                          .setup =
                              [](machine::TestMachine& m) {
                                  // The description is what is left to match by once the instance
                                  // id is emptied on the next line. The wired interface is present
                                  // to show that it is not renewed by mistake.
                                  describeAsRq480(m);
                                  m.setDriverText(1, "NetCfgInstanceId", "");
                              },
                          .calls = {"release 2: 0", "renew 2: 0"}},
                      Row{.name = "EndlessBufferOverflowTakesTheTools",
                          .setup =
                              [](machine::TestMachine&) {
                                  // 111 is ERROR_BUFFER_OVERFLOW. Nine such answers in a row make
                                  // the applet turn to ipconfig, and the one release and renewal
                                  // logged are the tool's.
                                  script("GetAdaptersInfo", std::vector<DWORD>(9, 111));
                              },
                          .calls = {"release 2: 0", "renew 2: 0"},
                          .programs = kXpTools},
                      Row{.name = "NonDhcpInterfaceOnlyTakesTheTools",
                          .setup = dropDhcp,
                          .programs = kXpTools,
                          .boxes = {k1341}},
                      Row{.name = "SixFileNotFoundRenewNothing",
                          .setup =
                              [](machine::TestMachine&) {
                                  // Six answers of 2 use up the applet's tries. A seventh would
                                  // not be scripted and would add another line to the calls, so
                                  // this pins the limit.
                                  script("IpReleaseAddress", {2, 2, 2, 2, 2, 2});
                              },
                          .calls = std::vector<std::string>(6, "release 2: 2"),
                          .boxes = {k1341}},
                      Row{.name = "NoAccessPoint", .accessPoint = false, .boxes = {k1342}},
                      Row{.name = "ThreadCannotStart",
                          .setup = [](machine::TestMachine&) { setThreadCreationFails(true); }},
                      Row{.name = "RenewFailsOverIpHelper",
                          .setup = [](machine::TestMachine&) { script("IpRenewAddress", {31}); },
                          .calls = {"release 2: 0", "renew 2: 31"},
                          .boxes = {k1341}},
                      Row{.name = "RenewFailsAsIpconfigsExitCode",
                          .edition = Edition::Win98,
                          .setup = [](machine::TestMachine&) { script("IpRenewAddress", {31}); },
                          .calls = {"release 2: 0", "renew 2: 31"},
                          .programs = k9xTools,
                          .boxes = {k1341}},
                      Row{.name = "TwoDhcpInterfacesOneRun",
                          .edition = Edition::Win98,
                          .adapters = 2,
                          .setup = [](machine::TestMachine& m) { describeAsRq480(m, 2); },
                          .calls = {"release 2: 0", "renew 2: 0", "release 3: 0", "renew 3: 0"}},
                      Row{.name = "TcpipBehaviorZeroDoesNothing", .tcpip = 0}),
    rowName);

// The monitor frees the applet right after each command: once a renewal
// has run, nothing of the module may be left to run.
TEST(RenewalOnXp, FreedAfterARenewalLeavesNothingBehind) {
    RenewalOnMachine a(Row{.name = "unload"});
    net::testing::clearIpHelperCalls();
    std::vector<std::string> texts;
    EXPECT_EQ(a.select(&texts), 0);
    EXPECT_EQ(releasesAndRenewals(), (std::vector<std::string>{"release 2: 0", "renew 2: 0"}));
    // Freed as a program on the machine would do it, right after the command has returned.
    a.m_.run([&] { EXPECT_TRUE(FreeLibrary(a.module_)); });
    // Keeps the fixture's destructor from freeing the module again.
    a.module_ = nullptr;
    // Ten seconds give a leftover thread or timer time to run into the unloaded code, which would
    // then show as a fault or an open window.
    a.m_.runFor(sched::seconds(10));
    EXPECT_TRUE(a.desk_.topLevelWindows().empty());
    EXPECT_EQ(a.m_.takeFaults(), std::vector<std::string>{});
    EXPECT_TRUE(a.boxTexts().empty());
    net::testing::clearIpHelperCalls();
}

// Without the machine's shortcut IP Helper asks the host as a program of
// its own would: the adapter it finds started on 98 and ME is renewed, by
// the applet and by ipconfig, and its lease is granted anew.
TEST(RenewalOn9x, IpHelperFindsTheStartedAdapterByItself) {
    for (const Edition edition : {Edition::Win98, Edition::WinME}) {
        SCOPED_TRACE(edition == Edition::Win98 ? "98" : "ME");
        RenewalOnMachine a(Row{.name = "own road", .edition = edition});
        net::setLinkProbe(nullptr);
        net::testing::clearIpHelperCalls();
        // Lease times are whole seconds, so the clock must move on before the renewal; otherwise
        // the new grant could carry the same time as the old one.
        a.m_.runFor(sched::seconds(5));
        // The machine has one adapter and no wired interface, so the first entry is the wireless
        // one.
        const uint32_t obtained = net::readInterfaces().front().lease.obtained;
        std::vector<std::string> texts;
        EXPECT_EQ(a.select(&texts), 0);
        EXPECT_EQ(releasesAndRenewals(), (std::vector<std::string>{"release 2: 0", "renew 2: 0"}));
        EXPECT_TRUE(a.boxTexts().empty()) << a.boxTexts().front();
        // Granted now, on the machine's clock.
        const net::Lease lease = net::readInterfaces().front().lease;
        // The calendar counts nanoseconds and leases count seconds, hence the division.
        const auto now = static_cast<uint32_t>(a.m_.scheduler().calendarNow() / 1'000'000'000);
        EXPECT_NE(lease.obtained, obtained);
        // The subtraction is unsigned, so a lease stamped after now fails as well: 100 - 101 wraps
        // to 4294967295, far above 60.
        EXPECT_LE(now - lease.obtained, 60u);
        EXPECT_GT(lease.expires, lease.obtained);
        net::testing::clearIpHelperCalls();
    }
}

// Windows 95 runs no driver: the applet's own code in this process, its
// record marked present and a fake request layer answering a network name,
// while the machine keeps the programs and WS2_32.DLL as installed.
TEST(RenewalOn95, QlipcfgTwoWithWinsockTwoElseQlipcfg) {
    BinFolder bin;
    // Both rounds run in one process, so each sets up the applet's global state and takes it down
    // again.
    for (bool winsock2 : {true, false}) {
        SCOPED_TRACE(winsock2 ? "with WS2_32.DLL" : "without");
        machine::TestMachineOptions o;
        o.edition = Edition::Win95;
        o.wired = 1;  // the one the programs can release on a machine without a driver
        o.winsock2 = winsock2;
        machine::TestMachine m(o);
        ui::Desktop desk;
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(IDOK); });
        applet::resetAppletState();
        // The applet's code is linked into this program here and not loaded as a module, so its
        // resources are registered under a null handle.
        registerModuleResources(nullptr, &TarnetModuleResources);
        applettest::DriverAnswers drv;
        drv.setWords(
            0x0825, {0x4C51, 0x494B, 0x3556, 0x0031, 0x0740, 0x0415, 0, 0, 64, 0, 0xC000, 0, 0, 0});
        // These answers make the card look connected to "tarnet", without which the renewal would
        // not be requested.
        drv.setWords(0xFD40, {4});
        drv.setWords(0xFD41, fakes::countedStringWords("tarnet"));
        drv.setWords(0xFD42, {0x5402, 0xAA4E, 0x0100});
        int result = -1;
        const size_t before = readProcessLog().size();
        {
            // The record belongs to the adapter listed in this scope, so it is used inside the
            // block and not after it.
            applettest::ListedAdapter scope(drv);
            applet::AdapterRecord* record = applet::CurrentAdapter();
            record->present = 1;
            // Calling the renewal directly skips reading a stored profile, so the setting that
            // permits it is put into the record by hand.
            record->profile.TCPIPBehavior = 1;
            m.run([&] { result = applet::RenewIpAddress(record); });
        }
        EXPECT_EQ(result, 1);
        // The two programs differ in their switches as well as in name: qlipcfg2 takes the _all
        // forms and qlipcfg the plain ones.
        const std::vector<std::string> expected =
            winsock2 ? std::vector<std::string>{"qlipcfg2.exe /release_all hidden",
                                                "qlipcfg2.exe /renew_all hidden"}
                     : std::vector<std::string>{"qlipcfg.exe /release hidden",
                                                "qlipcfg.exe /renew hidden"};
        EXPECT_EQ(programsSince(before), expected);
        EXPECT_TRUE(desk.messageBoxes().empty());
        // The desktop closes and the machine runs on briefly before the applet's state and
        // resources go, so that nothing still running needs them.
        desk.shutdown();
        m.runFor(sched::ms(1));
        applet::resetAppletState();
        registerModuleResources(nullptr, nullptr);
    }
}

}  // namespace

// The profile dialog is not part of these runs.
namespace applet {
// Supplies the areas for the applet code linked into this program, with an editor that cancels in
// place of the dialog. The objects are function statics, built on the first call, so the
// references held in areas stay valid for the rest of the run.
AppletAreas& appletAreas() {
    static RegistryProfileStore store;
    static applettest::CancelledEditor editor;
    static IpAddressRenewal renewal;
    static AdapterStatusObjects status;
    static AppletAreas areas{store, editor, renewal, status};
    return areas;
}
}  // namespace applet
