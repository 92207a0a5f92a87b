// The configuration API library loaded by its path on an in-process XP
// machine: the host started with the real driver, the simulated RQ630
// joined to the default air, and the library's state reset around each
// test. Calls run as a tool's thread on the simulated clock.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "machine/host/test_machine.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"
#include "testing/simulated_adapter.h"

namespace configapimachine {

// The bin folder is where the host finds the driver and the library is
// loaded from; it is set before the machine is made.
struct BinFolder {
    BinFolder() { ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0); }
};

class LibraryOnMachine : public ::testing::Test, private BinFolder {
  protected:
    LibraryOnMachine() {
        const machine::HostReport started = m_.start();
        EXPECT_TRUE(started.ok) << started.text();
        m_.runFor(sched::seconds(3));  // the firmware downloaded and the card joined
        const std::string path = win32::systemFolder(win32::Edition::WinXP) + "\\QAKIV51.DLL";
        module_ = win32::LoadLibrary(path.c_str());
        if (!module_) {
            ADD_FAILURE() << "cannot load " << path << ": " << win32::lastModuleLoadError();
            std::abort();
        }
        fn<void()>("QLTestResetState")();
    }
    ~LibraryOnMachine() override {
        fn<void()>("QLTestResetState")();
        win32::FreeLibrary(module_);
    }

    template <class F>
    F* fn(const char* name) {
        void* p = reinterpret_cast<void*>(win32::GetProcAddress(module_, name));
        if (!p) {
            ADD_FAILURE() << "no export " << name;
            std::abort();
        }
        return reinterpret_cast<F*>(p);
    }
    // One export called on the machine.
    template <class F, class... A>
    uint32_t call(const char* name, A... args) {
        uint32_t r = 0;
        m_.run([&] { r = fn<F>(name)(args...); });
        return r;
    }
    std::string returnString() {
        char text[256] = {};
        uint32_t size = sizeof text;
        fn<uint32_t(char*, uint32_t*)>("QLReturnStringGet")(text, &size);
        return text;
    }
    const sim::rq630::RecordStore& card() { return m_.device().mac().records(); }

    machine::TestMachine m_{win32::Edition::WinXP};
    win32::HMODULE module_ = nullptr;
};

}  // namespace configapimachine
