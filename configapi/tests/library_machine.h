// The built library loaded by its path on a machine of its own, with the
// test driver reachable the way the edition reaches a driver, and the
// simulated CPU its callers run on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "adapter/tests/fake_devices.h"
#include "configapi/tests/keeping_driver.h"
#include "configapi/tests/store_machine.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/types.h"

namespace configapitest {

class LibraryMachine : public StoreMachine {
  protected:
    explicit LibraryMachine(win32::Edition edition = win32::Edition::WinXP,
                            const char* module = "QAKIV51.DLL");
    ~LibraryMachine() override;

    // The adapter installed and its driver plugged in.
    void plugDriver();
    // An export of the loaded library; fails the test when it is missing.
    template <class F>
    F* fn(const char* name) {
        void* p = exportOf(name);
        return reinterpret_cast<F*>(p);
    }
    void* exportOf(const char* name);
    // Runs body as the calling program: a task of its own on the simulated
    // CPU, until it ends.
    void run(const std::function<void()>& body);

    // The exit line of the last call and the last failed request's text.
    std::string returnString();
    std::string generalErrorString();

    sched::Scheduler cpu_;
    std::shared_ptr<fakedriver::Devices> devices_;
    KeepingDriver driver_;
    win32::HMODULE module_ = nullptr;
};

}  // namespace configapitest
