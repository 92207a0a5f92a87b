// The card check page on a scripted request seam: the help contexts that
// share a topic, and a working card whose access point gave no name.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "adapter/shared/record_reads.h"
#include "adapter/shared/uil_codes.h"
#include "monitor/card_check/diag_sheet.h"
#include "monitor/tests/link_engine_fixture.h"
#include "monitor/tests/sheet_fixture.h"
#include "platform/ui/user32.h"

namespace monitor {
namespace {

using sched::ms;

// Runs the real link engine on the scripted seam and keeps the sheet in the fixture, so that a
// test can look into it while doModal is still running in its own task.
class DiagPage : public testing::SheetFixture {
  protected:
    testing::RealLinkEngine real{m};
    LinkEngine& test = real.engine();
    std::unique_ptr<Cdiagsheet> sheet;

    void SetUp() override {
        SheetFixture::SetUp();
        seam.healthyAdapter();
    }
    // The order matters: the desk shuts down, the 1 ms run lets the task with doModal react, and
    // only then is the sheet destroyed.
    ~DiagPage() override {
        desk.shutdown();
        cpu.runFor(ms(1));
        sheet.reset();
    }
    void open() {
        // doModal returns only when the sheet closes, so it gets a task of its own; the 20 ms run
        // brings the window up. A failed assertion here leaves open() alone, not the calling test.
        cpu.spawn(
            [this] {
                sheet = std::make_unique<Cdiagsheet>(toolHost, test, nullptr);
                sheet->doModal();
            },
            {"ui"});
        cpu.runFor(ms(20));
        ASSERT_TRUE(sheet && sheet->page().hwnd());
    }
    std::string field(int id) const {
        char buffer[200] = {};
        win32::GetDlgItemText(sheet->page().hwnd(), id, buffer, sizeof buffer);
        return buffer;
    }
    bool tipsEnabled() const {
        return win32::IsWindowEnabled(win32::GetDlgItem(sheet->page().hwnd(), diag::Tips));
    }
};

TEST_F(DiagPage, ContextsOfOneTopicShareItAndNoneDisablesTips) {
    open();
    // Four contexts, 0x21404, 0x21405, 0x21407 and 0x21408, are stored as 0x21409; the other
    // values stay as set, and 0 also disables the Tips button.
    const struct {
        uint32_t set, stored;
    } cases[] = {
        {0x21404, 0x21409}, {0x21405, 0x21409}, {0x21407, 0x21409}, {0x21408, 0x21409},
        {0x21406, 0x21406}, {0x2140b, 0x2140b}, {0x21401, 0x21401}, {0, 0},
    };
    for (const auto& c : cases) {
        onUi([&] { sheet->page().SetHelpContext(c.set); });
        EXPECT_EQ(sheet->page().helpContext(), c.stored) << std::hex << c.set;
        EXPECT_EQ(tipsEnabled(), c.stored != 0) << std::hex << c.set;
    }
}

TEST_F(DiagPage, DriverInUseIncompatibleOrDefunctFillTheirFields) {
    // ok lists the fields that must read "OK" and notOk the one that must read "Nicht OK", with 0
    // for none; the rest of the seven fields must read "Nicht getestet". In the defunct case only
    // the identity read times out, yet four other fields are expected to be OK.
    const struct {
        const char* name;
        std::function<void(testing::FakeSeam&)> setup;
        int state;
        std::vector<int> ok;
        int notOk;
        uint32_t help;
    } cases[] = {
        {"in use", [](auto& s) { s.connectResult = UIL_ERR_IN_USE; }, 1, {}, 0, diag::kPageHelp},
        {"older driver",
         [](auto& s) {
             s.setWords(rid::DRVSupRange, {0, 5, 51, 99, 99});
         },
         2,
         {diag::Driver},
         diag::DriverUtility,
         diag::kPageHelp},
        {"defunct",
         [](auto& s) { s.getResults[rid::DRVIdentity] = UIL_ERR_TIME_OUT; },
         21,
         {diag::DriverUtility, diag::DriverFirmware, diag::UtilityFirmware, diag::DriverHardware},
         diag::Driver,
         0x21406},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh seam drops the results scripted by the case before, which also drops SetUp's
        // healthy adapter; it is therefore set again before the case's own change.
        seam = testing::FakeSeam();
        seam.healthyAdapter();
        c.setup(seam);
        open();
        EXPECT_EQ(m.card.state, c.state);
        for (int id :
             {diag::Driver, diag::DriverUtility, diag::DriverHardware, diag::DriverFirmware,
              diag::UtilityFirmware, diag::Hardware, diag::Firmware}) {
            const bool ok = std::find(c.ok.begin(), c.ok.end(), id) != c.ok.end();
            EXPECT_EQ(field(id), ok ? "OK" : id == c.notOk ? "Nicht OK" : "Nicht getestet") << id;
        }
        EXPECT_EQ(field(diag::Description), m.card.detailText);
        EXPECT_FALSE(field(diag::Description).empty());
        EXPECT_EQ(sheet->page().helpContext(), c.help);
        EXPECT_FALSE(
            win32::IsWindowEnabled(win32::GetDlgItem(sheet->page().hwnd(), diag::CheckNow)));
        // The sheet must be closed before the next open(), which replaces the pointer and would
        // destroy a sheet still inside doModal. The run after the click lets that task finish.
        ASSERT_TRUE(user.clickButton(sheet->hwnd(), win32::IDCANCEL));
        cpu.runFor(ms(20));
        ASSERT_FALSE(sheet->hwnd());
    }
}

TEST_F(DiagPage, AWorkingCardWithoutAnAccessPointNameShowsTheNoteBeforeAndAfterACheck) {
    // The note is set before open(), since the page must show it before a check has run. State 31
    // is the connected state of quality class 1: 32 - 1.
    m.stations.accessPoint().nameReceived = false;
    m.stations.accessPoint().note = "kein Name";
    open();
    EXPECT_EQ(m.card.state, 31);
    EXPECT_EQ(field(diag::Description), "kein Name");
    EXPECT_EQ(sheet->page().helpContext(), 0x2140au);
    EXPECT_TRUE(win32::IsWindowEnabled(win32::GetDlgItem(sheet->page().hwnd(), diag::CheckNow)));

    // The length 3 counts the type word and the two data words, not itself. With both data words 0
    // the hardware and firmware fields must end as "OK".
    seam.queue.push_back({3, rid::Diagnose, 0, 0});
    // Cleared so that the counts below cover the check alone and not the requests made by opening
    // the sheet.
    seam.calls.clear();
    ASSERT_TRUE(user.clickButton(sheet->page().hwnd(), diag::CheckNow));
    cpu.runFor(ms(600));
    EXPECT_EQ(seam.count("action 11"), 1u);
    EXPECT_EQ(seam.count("action 4"), 1u);
    EXPECT_EQ(seam.count("action 12"), 1u);
    EXPECT_EQ(seam.count("action 128"), 1u);
    EXPECT_EQ(field(diag::Hardware), "OK");
    EXPECT_EQ(field(diag::Firmware), "OK");
    EXPECT_EQ(field(diag::Description), "kein Name");
    EXPECT_EQ(sheet->page().helpContext(), 0x2140au);
    EXPECT_EQ(test.GetTestState(), Idle);
}

}  // namespace
}  // namespace monitor
