// A monitor on a scripted request seam with its resource library, a desktop
// on the simulated clock and a scripted user: where the tool sheets run in
// their tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "monitor/monitor.h"
#include "monitor/resources.h"
#include "monitor/tests/fake_seam.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/program_folder.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"

namespace monitor::testing {

class SheetFixture : public ::testing::Test, private BinFolder {
  protected:
    win32::testing::TempMachine machine;
    sched::Scheduler cpu;
    ui::Desktop desk;
    ui::User user;
    FakeSeam seam;
    testing::InertAreas later;
    Monitor m{seam, later};

    void SetUp() override {
        ASSERT_TRUE(LoadResourceLibrary(m, kResourceLibrary));
        ResetMonitorState(m);
        m.appName = "SMKIV";
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    }
    ~SheetFixture() override {
        desk.shutdown();
        cpu.runFor(sched::ms(1));
        FreeResourceLibrary(m);
    }
    // Runs body as the user-interface task, a little while.
    void onUi(std::function<void()> body, sched::Nanos time = sched::ms(5)) {
        cpu.spawn(std::move(body), {"ui"});
        cpu.runFor(time);
    }
};

}  // namespace monitor::testing
