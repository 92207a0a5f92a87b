// The card check on a whole machine: the real driver, the simulated RQ630
// and SMKIV run as the user-interface task on the simulated clock; a
// scripted user opens the sheet from the status window's menu, reads its
// results, runs the self-test and writes the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "machine/host/test_machine.h"
#include "monitor/app.h"
#include "monitor/monitor_parts.h"
#include "monitor/tests/machine_file.h"
#include "monitor/tests/program_folder.h"
#include "monitor/tray_dlg.h"
#include "platform/ui/desktop.h"
#include "platform/ui/propsheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"

namespace {

using sched::ms;
using sched::seconds;
using Kind = machine::DriverRequest::Kind;
using Edition = win32::Edition;

constexpr const char* kStatusCaption = "norvex wireless networking Stelmon";
constexpr const char* kSheetCaption = "norvex wireless networking Stelmon - Diagnose";
const std::vector<uint16_t> kCheckActions = {11, 4, 12, 0x80};  // block, self-test, unblock, apply

// Result fields of the page, and what the scripted user reads in them.
constexpr int kFields[] = {1215, 1216, 1211, 1210, 1217, 1212, 1213};
const std::string kNotTested = "Nicht getestet", kOk = "OK", kNotOk = "Nicht OK";

class CardCheck : private monitor::testing::BinFolder {
  public:
    explicit CardCheck(machine::TestMachineOptions o) : m(std::move(o)) {
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    }
    ~CardCheck() {
        desk.shutdown();
        m.runFor(ms(10));
    }
    static machine::TestMachineOptions on(Edition edition) {
        machine::TestMachineOptions o;
        o.edition = edition;
        return o;
    }
    static machine::TestMachineOptions with(
        Edition edition, const std::function<void(sim::rq630::AdapterOptions&)>& change) {
        machine::TestMachineOptions o = on(edition);
        sim::rq630::AdapterOptions a = machine::deviceOptions(1);
        change(a);
        o.devices.push_back(a);
        return o;
    }

    // Boots the machine and starts the monitor with its status window.
    void start(sched::Nanos settle = seconds(6)) {
        const machine::HostReport report = m.start();
        ASSERT_TRUE(report.ok) << report.text();
        const std::string line = std::string(monitor::testing::kProgram) + " /m";
        m.scheduler().spawn(
            [this, line] {
                exitCode = monitor::RunStatusMonitor({line, monitor::testing::kProgram}, *seam,
                                                     parts, *services);
            },
            {"ui"});
        m.runFor(settle);
    }
    // "&Erweitert" > "&Kartendiagnose" in the status window.
    void openSheet() {
        const win32::HWND status = desk.findTopLevel(kStatusCaption);
        ASSERT_TRUE(status);
        ASSERT_TRUE(user.chooseMenuItem(status, monitor::cmd::CardCheck));
        m.runFor(ms(100));
        ASSERT_TRUE(sheet());
    }
    // The check as the user runs it: press, then wait for the page's timer.
    void checkNow(sched::Nanos wait = seconds(2)) {
        m.requests().clear();
        click(1017);
        m.runFor(wait);
    }
    win32::HWND sheet() const { return desk.findTopLevel(kSheetCaption); }
    win32::HWND page() const {
        return reinterpret_cast<win32::HWND>(
            win32::SendMessage(sheet(), win32::PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    std::string field(int id) const { return text(win32::GetDlgItem(page(), id)); }
    std::string sheetItem(int id) const { return text(win32::GetDlgItem(sheet(), id)); }
    static std::string text(win32::HWND w) {
        char buffer[600] = {};
        win32::GetWindowText(w, buffer, sizeof buffer);
        return buffer;
    }
    bool enabled(int id) const { return win32::IsWindowEnabled(win32::GetDlgItem(page(), id)); }
    void click(int id) {
        ASSERT_TRUE(user.clickButton(page(), id)) << id;
        m.runFor(ms(20));
    }
    // The help context the last help call opened.
    uintptr_t helpOpened() const {
        return desk.helpCalls().empty() ? 0 : desk.helpCalls().back().data;
    }
    std::vector<uint16_t> actions() { return m.requests().codes(Kind::Action); }
    monitor::Monitor& mon() { return *parts.monitor(); }

    machine::TestMachine m;
    ui::Desktop desk;
    ui::User user;
    std::unique_ptr<monitor::RequestSeam> seam = monitor::makeLibrarySeam();
    monitor::MonitorParts parts;
    std::unique_ptr<monitor::StartServices> services = monitor::makeProcessStartServices();
    int exitCode = -1;
};

// Every result field: "OK" for those in ok, "Nicht OK" for notOk, else
// "Nicht getestet".
std::string resultsOf(const CardCheck& t) {
    std::string out;
    for (int id : kFields) out += std::to_string(id) + "=" + t.field(id) + " ";
    return out;
}
std::string expected(std::initializer_list<int> ok, std::initializer_list<int> notOk) {
    std::string out;
    for (int id : kFields) {
        const bool isOk = std::find(ok.begin(), ok.end(), id) != ok.end();
        const bool isNotOk = std::find(notOk.begin(), notOk.end(), id) != notOk.end();
        out += std::to_string(id) + "=" + (isOk ? kOk : isNotOk ? kNotOk : kNotTested) + " ";
    }
    return out;
}

class WithoutDriver : public ::testing::TestWithParam<Edition> {};

TEST_P(WithoutDriver, ShowsNothingAvailableAndTheDriverNotOk) {
    machine::TestMachineOptions o = CardCheck::on(GetParam());
    o.withoutDriver = true;
    CardCheck t(o);
    t.start(seconds(2));
    t.openSheet();
    EXPECT_EQ(t.sheetItem(2000), "Stationsname :");
    EXPECT_EQ(t.sheetItem(2001), "MAC-Adresse :");
    EXPECT_EQ(t.sheetItem(2003), win32::ansi<"Nicht verfügbar">);
    EXPECT_EQ(t.sheetItem(2004), win32::ansi<"Nicht verfügbar">);
    EXPECT_EQ(resultsOf(t), expected({}, {1215}));
    EXPECT_FALSE(t.field(1214).empty());
    EXPECT_FALSE(t.enabled(1017));
    EXPECT_FALSE(win32::IsWindowVisible(win32::GetDlgItem(t.sheet(), win32::IDOK)));
    EXPECT_EQ(t.sheetItem(win32::ID_APPLY_NOW), "Be&richt erstellen");
    EXPECT_TRUE(win32::IsWindowEnabled(win32::GetDlgItem(t.sheet(), win32::ID_APPLY_NOW)));
    // The sheet's Help button and F1 both name the card check's topic.
    ASSERT_TRUE(t.user.clickButton(t.sheet(), 9));
    t.m.runFor(ms(20));
    EXPECT_EQ(t.helpOpened(), 0x21400u);
    ASSERT_TRUE(t.user.clickButton(t.sheet(), win32::IDCANCEL));
    t.m.runFor(ms(20));
    EXPECT_FALSE(t.sheet());
    EXPECT_TRUE(t.m.requests().codes(Kind::Action).empty());
}

INSTANTIATE_TEST_SUITE_P(Editions, WithoutDriver,
                         ::testing::Values(Edition::WinXP, Edition::Win98));

struct StateCase {
    const char* name;
    std::function<void(sim::rq630::AdapterOptions&)> adapter;
    bool keepFirmware;  // no download, which would put the image's records back
    int state;
    std::initializer_list<int> ok;
    int notOk;
    uintptr_t tips;
};

TEST(CardStates, EachIncompatibilityShowsItsFieldsDetailAndTips) {
    const StateCase cases[] = {
        {"no primary firmware",
         [](auto& a) { a.recordOverrides[0xFD02] = {}; },
         false,
         4,
         {1215, 1216, 1210, 1211},
         1217,
         0x21401},
        {"newer hardware interface",
         [](auto& a) {
             a.recordOverrides[0xFD09] = {0, 6, 1, 9, 9};
         },
         false,
         5,
         {1215, 1216, 1211},
         1210,
         0x21409},
        {"newer primary",
         [](auto& a) {
             a.recordOverrides[0xFD03] = {0, 3, 2, 9, 9};
         },
         false,
         6,
         {1215, 1216, 1211},
         1210,
         0x21409},
        {"no station firmware",
         [](auto& a) { a.recordOverrides[0xFD20] = {}; },
         true,
         7,
         {1215, 1216, 1211},
         1210,
         0x21401},
        {"newer station",
         [](auto& a) {
             a.recordOverrides[0xFD21] = {0, 4, 1, 20, 20};
         },
         true,
         8,
         {1215, 1216, 1211},
         1210,
         0x21409},
        {"no converter board",
         [](auto& a) { a.boardRecords.erase(0x0880); },
         false,
         9,
         {1215, 1216},
         1211,
         0x2140b},
        {"newer boot loader",
         [](auto& a) { a.boardRecords[0x0883] = {6, 0x0883, 0, 26, 1, 9, 9}; },
         false,
         10,
         {1215, 1216},
         1211,
         0x2140c},
        {"board newer than its loader takes",
         [](auto& a) {
             a.recordOverrides[0xFD03] = {0, 3, 2, 9, 9};
             a.boardRecords[0x0884] = {6, 0x0884, 1, 25, 1, 3, 3};
         },
         false,
         11,
         {1215, 1216},
         1211,
         0x2140d},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        CardCheck t(CardCheck::with(Edition::WinXP, c.adapter));
        if (c.keepFirmware) t.m.setDriverValue(1, "DLT", 0);
        t.start(seconds(2));
        t.openSheet();
        ASSERT_EQ(t.mon().card.state, c.state);
        EXPECT_EQ(resultsOf(t), expected(c.ok, {c.notOk}));
        EXPECT_EQ(t.field(1214), t.mon().card.detailText);
        EXPECT_FALSE(t.field(1214).empty());
        EXPECT_FALSE(t.enabled(1017));
        t.click(1032);
        EXPECT_EQ(t.helpOpened(), c.tips);
        t.m.takeFaults();
    }
}

struct SelfTestCase {
    const char* name;
    uint16_t result, detail;
    sched::Nanos delay;
    std::string hardware, firmware;
    uintptr_t tips;
    std::string description;  // empty: the card state's detail
};

class SelfTest : public ::testing::TestWithParam<Edition> {};

TEST_P(SelfTest, ResultsReachTheIntegrityFieldsAndTheCardComesBack) {
    const SelfTestCase cases[] = {
        {"passed", 0, 0, ms(300), kOk, kOk, 0x21401, ""},
        {"hardware fault", 0x0100, 7, ms(300), kNotOk, kNotTested, 0x21402, ""},
        {"firmware fault", 0x0203, 1, ms(300), kOk, kNotOk, 0x21403, ""},
        {"too late", 0, 0, seconds(2), kNotOk, kNotOk, 0x21401,
         win32::ansi<"Zeitüberschreitung bei Diagnose">},
    };
    for (const SelfTestCase& c : cases) {
        SCOPED_TRACE(c.name);
        CardCheck t(CardCheck::with(GetParam(), [&](auto& a) { a.selfTestDelay = c.delay; }));
        t.m.faults(1).selfTestResult = c.result;
        t.m.faults(1).selfTestDetail = c.detail;
        t.start();
        ASSERT_TRUE(t.mon().apNameReceived);
        t.openSheet();
        ASSERT_TRUE(t.enabled(1017));
        t.checkNow();
        EXPECT_EQ(t.actions(), kCheckActions);
        EXPECT_EQ(t.field(1212), c.hardware);
        EXPECT_EQ(t.field(1213), c.firmware);
        EXPECT_EQ(t.field(1214), c.description.empty() ? t.mon().card.detailText : c.description);
        EXPECT_TRUE(t.enabled(1017));
        EXPECT_TRUE(t.enabled(1032));
        t.click(1032);
        EXPECT_EQ(t.helpOpened(), c.tips);
        // The adapter joins again; a late record changes nothing more.
        t.m.runFor(seconds(4));
        EXPECT_EQ(t.actions(), kCheckActions);
        EXPECT_EQ(t.mon().card.portStatus, 4);
        EXPECT_EQ(t.mon().card.state, 31);
        t.m.takeFaults();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, SelfTest, ::testing::Values(Edition::WinXP, Edition::Win98));

}  // namespace
