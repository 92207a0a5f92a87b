/*
 * Joins a desktop to a test machine and registers Notepad for its edition; the destructor undoes
 * both while the scheduler still exists. User-interface work is spawned as a task, which moves
 * only when the test runs the clock.
 */
#include "tests/desktop_machine.h"

#include <gtest/gtest.h>

#include "machine/programs/in_process_programs.h"

namespace machine {

DesktopMachine::DesktopMachine(TestMachineOptions options) : machine(std::move(options)) {
    EXPECT_TRUE(desk.joinMachine(machine.dir()));
    registerNotepad(machine.edition());
}

DesktopMachine::DesktopMachine(win32::Edition edition)
    : DesktopMachine([edition] {
          TestMachineOptions o;
          o.edition = edition;
          return o;
      }()) {}

DesktopMachine::~DesktopMachine() {
    unregisterNotepad(machine.edition());
    desk.shutdown();
    // Lets the message loops return after the shutdown, before the members go.
    machine.runFor(sched::ms(1));
}

void DesktopMachine::runUi(std::function<void()> body) {
    machine.scheduler().spawn(std::move(body), {"ui"});
}

bool DesktopMachine::settleUntil(const std::function<bool()>& done, sched::Nanos limit) {
    return machine.scheduler().runUntil(done, limit);
}

}  // namespace machine
