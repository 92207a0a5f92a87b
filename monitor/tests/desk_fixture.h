// A machine of its own, the simulated clock, a desktop, a scripted user and
// a scripted adapter: what every test of the monitor's windows stands on.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "monitor/tests/fake_seam.h"
#include "monitor/tests/program_folder.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user.h"

namespace monitor::testing {

class DeskFixture : public ::testing::Test, private BinFolder {
  protected:
    win32::testing::TempMachine machine;
    sched::Scheduler cpu;
    ui::Desktop desk;
    ui::User user;
    FakeSeam seam;

    // The desktop's windows gone and their last messages run: the first
    // step of every fixture's end.
    void closeDesk() {
        desk.shutdown();
        cpu.runFor(sched::ms(1));
    }
    // body as the user-interface task, then the clock runs for `time`.
    void runOnUi(std::function<void()> body, sched::Nanos time) {
        cpu.spawn(std::move(body), {"ui"});
        cpu.runFor(time);
    }
};

}  // namespace monitor::testing
