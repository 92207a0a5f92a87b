// The card check on a whole machine: the real driver, the simulated RQ630
// and SMKIV run as the user-interface task on the simulated clock; a
// scripted user opens the sheet from the status window's menu, reads its
// results, runs the self-test and writes the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "monitor/tests/machine_file.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/resources.h"
#include "testing/case_names.h"
#include "tests/card_check_machine.h"

namespace {

using namespace cardcheck;

// Every result field: "OK" for those in ok, "Nicht OK" for notOk, else
// "Nicht getestet".
std::string resultsOf(const CardCheck& t) {
    // Puts all fields into one text such as "1215=OK 1216=OK ", so a failed comparison shows the
    // whole sheet at once. It walks kFields in the same order as expected, which makes the two
    // texts comparable.
    std::string out;
    for (int id : kFields) out += std::to_string(id) + "=" + t.field(id) + " ";
    return out;
}
// An id in neither list is expected as not tested, and one in both counts as OK. An id that is not
// in kFields has no effect, so a new field has to be added there first.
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
    // The options are complete before the machine is made from them; withoutDriver has to be set
    // by then.
    machine::TestMachineOptions o = CardCheck::on(GetParam());
    o.withoutDriver = true;
    CardCheck t(o);
    t.start(seconds(2));
    t.openSheet();
    EXPECT_EQ(t.sheetItem(2000), "Stationsname :");
    EXPECT_EQ(t.sheetItem(2001), "MAC-Adresse :");
    EXPECT_EQ(t.sheetItem(2003), win32::ansi<"Nicht verfügbar">);
    EXPECT_EQ(t.sheetItem(2004), win32::ansi<"Nicht verfügbar">);
    // The driver's field 1215 fails, and every other one must stay untested instead of failing
    // too.
    EXPECT_EQ(resultsOf(t), expected({}, {1215}));
    EXPECT_FALSE(t.field(1214).empty());
    EXPECT_FALSE(t.enabled(1017));
    EXPECT_FALSE(win32::IsWindowVisible(win32::GetDlgItem(t.sheet(), win32::IDOK)));
    // The Apply button carries the report's caption and stays usable without a driver, while OK is
    // hidden.
    EXPECT_EQ(t.sheetItem(win32::ID_APPLY_NOW), "Be&richt erstellen");
    EXPECT_TRUE(win32::IsWindowEnabled(win32::GetDlgItem(t.sheet(), win32::ID_APPLY_NOW)));
    // The sheet's Help button and F1 both name the card check's topic.
    ASSERT_TRUE(t.user.clickButton(t.sheet(), 9));
    t.m.runFor(ms(20));
    EXPECT_EQ(t.helpOpened(), 0x21400u);
    // The Help button has already opened this topic, so the topic alone would not show that F1 did
    // anything. The count of calls does.
    const size_t calls = t.desk.helpCalls().size();
    ASSERT_TRUE(t.user.key(win32::VK_F1));
    t.m.runFor(ms(20));
    EXPECT_EQ(t.desk.helpCalls().size(), calls + 1);
    EXPECT_EQ(t.helpOpened(), 0x21400u);
    ASSERT_TRUE(t.user.clickButton(t.sheet(), win32::IDCANCEL));
    t.m.runFor(ms(20));
    EXPECT_FALSE(t.sheet());
    // Opening the sheet, asking for help and closing it must not send a single action to the
    // adapter.
    EXPECT_TRUE(t.m.requests().codes(Kind::Action).empty());
}

INSTANTIATE_TEST_SUITE_P(Editions, WithoutDriver, ::testing::Values(Edition::WinXP, Edition::Win98),
                         tarnet::testing::editionCase);

struct StateCase {
    const char* name;
    // Changes the simulated adapter's options before the machine is made, so the card has the
    // fault from the start.
    std::function<void(sim::rq630::AdapterOptions&)> adapter;
    bool keepFirmware;  // no download, which would put the image's records back
    int state;
    std::initializer_list<int> ok;
    int notOk;
    uintptr_t tips;
};

TEST(CardStates, EachIncompatibilityShowsItsFieldsDetailAndTips) {
    // The list of passed fields gets shorter as the states go up: state 4 leaves four OK, states 5
    // to 8 three, and states 9 to 11 two.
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
             // This override alone gives state 6 with 1210 failing, as in an earlier row. Together
             // with the board record below, the state is 11 and 1211 fails instead.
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
        // Each row gets a machine of its own, so no fault carries over to the next.
        CardCheck t(CardCheck::with(Edition::WinXP, c.adapter));
        // Set before the start, as the download it prevents would undo the row's override.
        if (c.keepFirmware) t.m.setDriverValue(1, "DLT", 0);
        t.start(seconds(2));
        t.openSheet();
        // The checks below rest on this state. A mismatch ends the whole test, so later rows do
        // not run.
        ASSERT_EQ(t.mon().card.state, c.state);
        // For state 9 this expects 1215 and 1216 OK, 1211 not OK and the rest not tested.
        EXPECT_EQ(resultsOf(t), expected(c.ok, {c.notOk}));
        EXPECT_EQ(t.field(1214), t.mon().card.detailText);
        // The comparison above would also hold for two empty texts, so the detail must be shown to
        // say something.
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
    // The texts expected in fields 1212 and 1213.
    std::string hardware, firmware;
    uintptr_t tips;
    std::string description;  // empty: the card state's detail
};

class SelfTest : public ::testing::TestWithParam<Edition> {};

TEST_P(SelfTest, ResultsReachTheIntegrityFieldsAndTheCardComesBack) {
    // The last row has the same passing result as the first and differs only in its delay, 2 s
    // instead of 300 ms. So it is the lateness that turns both fields to not OK.
    const SelfTestCase cases[] = {
        {"passed", 0, 0, ms(300), kOk, kOk, 0x21401, ""},
        {"hardware fault", 0x0100, 7, ms(300), kNotOk, kNotTested, 0x21402, ""},
        {"firmware fault", 0x0203, 1, ms(300), kOk, kNotOk, 0x21403, ""},
        {"too late", 0, 0, seconds(2), kNotOk, kNotOk, 0x21401,
         win32::ansi<"Zeitüberschreitung bei Diagnose">},
    };
    for (const SelfTestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The delay is one of the adapter's options and goes in while the machine is made. Result
        // and detail are set on the finished machine, but still before it starts.
        CardCheck t(CardCheck::with(GetParam(), [&](auto& a) { a.selfTestDelay = c.delay; }));
        t.m.faults(1).selfTestResult = c.result;
        t.m.faults(1).selfTestDetail = c.detail;
        t.start();
        // The adapter must have joined the access point first, so that coming back after the test
        // means something.
        ASSERT_TRUE(t.mon().stations.accessPoint().nameReceived);
        t.openSheet();
        ASSERT_TRUE(t.enabled(1017));
        t.checkNow();
        EXPECT_EQ(t.actions(), kCheckActions);
        EXPECT_EQ(t.field(1212), c.hardware);
        EXPECT_EQ(t.field(1213), c.firmware);
        EXPECT_EQ(t.field(1214), c.description.empty() ? t.mon().card.detailText : c.description);
        // The test can be run again after every outcome, the timeout included.
        EXPECT_TRUE(t.enabled(1017));
        EXPECT_TRUE(t.enabled(1032));
        t.click(1032);
        EXPECT_EQ(t.helpOpened(), c.tips);
        // The adapter joins again; a late record changes nothing more.
        t.m.runFor(seconds(4));
        // The same list as right after the check: the 4 seconds since then have added no action.
        EXPECT_EQ(t.actions(), kCheckActions);
        EXPECT_EQ(t.mon().card.portStatus, 4);
        EXPECT_EQ(t.mon().card.state, 31);
        t.m.takeFaults();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, SelfTest, ::testing::Values(Edition::WinXP, Edition::Win98),
                         tarnet::testing::editionCase);

TEST(CardCheckOnMachine, ACheckTimerThatCannotBeSetEndsTheMonitorWithCodeOne) {
    CardCheck t(CardCheck::on(Edition::WinXP));
    t.start();
    t.openSheet();
    // Switched on only after the monitor and the sheet are up, so the timers they needed to get
    // there could still be set.
    t.desk.setTimersFail(true);
    t.checkNow();
    // The main window's tick, restarting its own timer meanwhile, may say
    // the same.
    ASSERT_FALSE(t.desk.messageBoxes().empty());
    // The number of boxes is left open, but each must carry the same text and the stop icon.
    for (const ui::MessageBoxRecord& box : t.desk.messageBoxes()) {
        EXPECT_EQ(box.text, "Fehler bei Windows-Ressource");
        // The mask leaves out the other style bits, such as those for the buttons.
        EXPECT_EQ(box.style & win32::MB_ICONMASK, win32::MB_ICONSTOP);
    }
    EXPECT_FALSE(t.sheet());
    EXPECT_EQ(t.exitCode, 1);
}

struct ReportCase {
    Edition edition;
    const char* golden;
    bool checkFirst;  // a self-test's result goes into the report too
};

class Report : public ::testing::TestWithParam<ReportCase> {};

std::string goldenFile(const std::string& name) {
    // Binary mode keeps the line ends as they are in the file, which a comparison byte for byte
    // needs. A file that cannot be opened gives an empty text.
    std::ifstream in(std::filesystem::path(TARNET_GOLDEN_DIR) / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Presses the report button three times, with a different answer from the file dialog each time:
// cancelled, a folder that is not there, and a name that works. Only the last may write a file and
// open Notepad.
TEST_P(Report, IsWrittenByteForByteAndOpenedInNotepadByFullPath) {
    CardCheck t(CardCheck::on(GetParam().edition));
    // 2026-03-14 09:26:53 on the machine's calendar when it boots.
    t.m.scheduler().setCalendarBase(int64_t{1773480413} * 1000000000);
    // Set for both editions, but it reaches the report only where checkFirst runs the self-test.
    t.m.faults(1).selfTestResult = 0x0203;
    t.m.faults(1).selfTestDetail = 0x0001;
    // Given out in this order, one for each dialog. The last name ends in .txt twice, and the
    // report is expected under C:\bericht.txt, with one of them taken off. Further dialogs would
    // count as cancelled.
    std::vector<std::optional<std::string>> answers = {std::nullopt, "C:\\kein Ordner\\bericht.txt",
                                                       "C:\\bericht.txt.txt"};
    size_t asked = 0;
    t.desk.setFileDialogResponder([&](const ui::FileDialogRecord&) {
        return ui::FileReply{asked < answers.size() ? answers[asked++] : std::nullopt};
    });
    t.start();
    t.openSheet();
    if (GetParam().checkFirst) t.checkNow();
    // Counted after the self-test, so that only boxes from the report itself would change the
    // number.
    const size_t boxes = t.desk.messageBoxes().size();
    // A failed ASSERT in here leaves only this lambda, not the test, which goes on with its next
    // line.
    const auto report = [&] {
        ASSERT_TRUE(t.user.clickButton(t.sheet(), win32::ID_APPLY_NOW));
        t.m.runFor(ms(100));
    };

    report();  // cancelled
    ASSERT_EQ(t.desk.fileDialogs().size(), 1u);
    // Refers into the desktop's list of dialogs, so it is read only before the next press adds
    // another.
    const ui::FileDialogRecord& asks = t.desk.fileDialogs()[0];
    EXPECT_TRUE(asks.save);
    EXPECT_EQ(asks.title, win32::ansi<"Berichtsdatei auswählen">);
    EXPECT_EQ(asks.filter, (std::vector<std::string>{"txt-Dateien (*.txt) ", " *.txt ",
                                                     " Alle Dateien (*.*) ", " *.* "}));
    EXPECT_EQ(asks.defaultExtension, "txt");
    EXPECT_EQ(asks.initialName, "*.txt");
    EXPECT_EQ(asks.flags, win32::OFN_OVERWRITEPROMPT | win32::OFN_LONGNAMES);
    report();  // a folder that does not exist: nothing written, nothing said
    EXPECT_TRUE(t.desk.shellCalls().empty());
    EXPECT_EQ(t.desk.messageBoxes().size(), boxes);

    // The calendar stands still for the report: the time of the press.
    report();
    ASSERT_TRUE(t.sheet());
    // Nothing may lie under the name exactly as it was chosen.
    EXPECT_EQ(monitor::testing::machineFile("C:\\bericht.txt.txt"), "");
    EXPECT_EQ(monitor::testing::machineFile("C:\\bericht.txt"), goldenFile(GetParam().golden));
    // One call after three presses: neither the cancelled nor the failed report opened Notepad.
    ASSERT_EQ(t.desk.shellCalls().size(), 1u);
    const ui::ShellCall& notepad = t.desk.shellCalls()[0];
    EXPECT_EQ(notepad.owner, nullptr);
    EXPECT_EQ(notepad.verb, "open");
    EXPECT_EQ(notepad.file, "C:\\WINDOWS\\notepad.exe");
    EXPECT_EQ(notepad.parameters, "\"C:\\bericht.txt\"");
    EXPECT_EQ(t.desk.messageBoxes().size(), boxes);
}

// The case names come from the edition alone. A second row for the same edition would need another
// name, since googletest wants them unique.
INSTANTIATE_TEST_SUITE_P(
    Editions, Report,
    ::testing::Values(ReportCase{Edition::WinXP, "card_check_report_xp.txt", true},
                      ReportCase{Edition::Win98, "card_check_report_98.txt", false}),
    [](const auto& info) { return tarnet::testing::editionCaseName(info.param.edition); });

}  // namespace
