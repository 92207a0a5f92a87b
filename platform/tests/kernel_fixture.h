// A booted kernel on the simulated clock, with its faults recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/tests/temp_folder.h"

namespace kerntest {

struct KernelFixture {
    explicit KernelFixture(win32::Edition edition = win32::Edition::WinXP, int cpus = 1)
        : dir(win32::testing::makeTempFolder("tarnet-kernel")),
          kernel(sched, {edition, cpus, dir / "C"}) {
        std::filesystem::create_directories(dir / "C");
        sched.setFaultHandler([this](const std::string& f) { faults.push_back(f); });
    }
    ~KernelFixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Runs body as a passive task to its end.
    template <class F>
    void run(F&& body) {
        sched.runTask(std::forward<F>(body));
    }
    bool faulted(const std::string& part) const {
        for (auto& f : faults)
            if (f.find(part) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path dir;
    sched::Scheduler sched;
    kern::Kernel kernel;
    std::vector<std::string> faults;
};

}  // namespace kerntest
