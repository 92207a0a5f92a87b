// A whole machine with a desktop, for tests of the GUI programs: the
// TestMachine on the simulated clock, a ui::Desktop joined to it (so that
// registered messages and their broadcasts are the machine's) and a scripted
// ui::User, as platform/ui/tests/ui_fixture.h has them on a bare scheduler.
// Notepad, too, runs in-process on it (machine/programs/in_process_programs.h).
//
//   DesktopMachine m(win32::Edition::Win98);
//   m.machine.start();
//   m.runUi([] { /* the program's user-interface task */ });
//   m.settle(sched::seconds(2));
//   m.user.clickButton(m.desk.activeModal(), IDOK);
//
// The destructor lets every message loop end before the desktop goes.
#pragma once

#include <functional>

#include "machine/host/test_machine.h"
#include "platform/sched/scheduler.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user.h"

namespace machine {

class DesktopMachine {
  public:
    explicit DesktopMachine(TestMachineOptions options = {});
    explicit DesktopMachine(win32::Edition edition);
    ~DesktopMachine();
    DesktopMachine(const DesktopMachine&) = delete;
    DesktopMachine& operator=(const DesktopMachine&) = delete;

    TestMachine machine;
    ui::Desktop desk;
    ui::User user;

    // Starts body as the user-interface task; run the clock to let it go.
    void runUi(std::function<void()> body);
    void settle(sched::Nanos d = sched::ms(1)) { machine.runFor(d); }
    // Runs the clock until done holds or the limit passed; returns done().
    bool settleUntil(const std::function<bool()>& done, sched::Nanos limit = sched::seconds(60));
};

}  // namespace machine
