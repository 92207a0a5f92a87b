// A monitor run as SMKIV runs it, in-process on the simulated clock, on a
// machine of its own, against a scripted healthy adapter; message boxes are
// answered with OK.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "monitor/app.h"
#include "monitor/monitor_parts.h"
#include "monitor/tests/fake_seam.h"
#include "monitor/tests/program_folder.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/desktop.h"

namespace monitor::testing {

class RunningMonitor : public ::testing::Test, private BinFolder {
  protected:
    win32::testing::TempMachine machine;
    sched::Scheduler cpu;
    ui::Desktop desk;
    FakeSeam seam;
    MonitorParts parts;
    std::unique_ptr<StartServices> services = makeProcessStartServices();

    void SetUp() override {
        seam.healthyAdapter();
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    }
    ~RunningMonitor() override {
        desk.shutdown();
        cpu.runFor(sched::ms(1));
    }
    // Starts the program with these arguments and runs the clock for time.
    void run(const std::string& arguments, sched::Nanos time = sched::ms(1500)) {
        const std::string line = std::string(kProgram) + arguments;
        cpu.spawn(
            [=, this] {
                RunStatusMonitor({line, kProgram}, seam, parts, *services);
            },
            {"ui"});
        cpu.runFor(time);
    }
};

}  // namespace monitor::testing
