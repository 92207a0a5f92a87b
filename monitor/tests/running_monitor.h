// A monitor on a machine of its own, on the simulated clock, against a
// scripted adapter: either run as SMKIV runs it, in-process, or as its state
// alone with the resource library loaded, for tests that drive one part of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "monitor/app.h"
#include "monitor/resources.h"
#include "monitor/tests/fake_seam.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/program_folder.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/desktop.h"

namespace monitor::testing {

// The machine, the clock, the desktop and the adapter the monitor talks to.
class MonitorMachine : public ::testing::Test, private BinFolder {
  protected:
    win32::testing::TempMachine machine;
    sched::Scheduler cpu;
    ui::Desktop desk;
    FakeSeam seam;
    testing::CoreAreas parts;

    ~MonitorMachine() override { stop(); }
    // Closes the desktop and lets its threads end; once.
    void stop() {
        if (stopped_) return;
        stopped_ = true;
        desk.shutdown();
        cpu.runFor(sched::ms(1));
    }
    void answerMessageBoxesWithOk() {
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    }
    // Runs body on the monitor's thread and the clock for time.
    void onCpu(std::function<void()> body, sched::Nanos time = sched::ms(2000)) {
        cpu.spawn(std::move(body), {"ui"});
        cpu.runFor(time);
    }

  private:
    bool stopped_ = false;
};

// The program itself against a healthy adapter; message boxes are answered
// with OK.
class RunningMonitor : public MonitorMachine {
  protected:
    std::unique_ptr<StartServices> services = makeProcessStartServices();

    void SetUp() override {
        seam.healthyAdapter();
        answerMessageBoxesWithOk();
    }
    // The program ends before the services it started with.
    ~RunningMonitor() override { stop(); }
    // Starts the program with these arguments and runs the clock for time.
    void run(const std::string& arguments, sched::Nanos time = sched::ms(1500)) {
        const std::string line = std::string(kProgram) + arguments;
        onCpu([=, this] { RunStatusMonitor({line, kProgram}, seam, parts, *services); }, time);
    }
};

// The monitor's state without its program, its texts loaded.
class MonitorState : public MonitorMachine {
  protected:
    Monitor m{seam, parts};

    void SetUp() override { ASSERT_TRUE(LoadResourceLibrary(m, kResourceLibrary)); }
    ~MonitorState() override {
        // The desktop goes before the texts its windows may still show.
        stop();
        FreeResourceLibrary(m);
    }
};

}  // namespace monitor::testing
