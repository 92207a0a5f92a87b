// A machine of its own for the library's in-process tests: an edition, the
// registry, optionally an installed adapter, and a working directory in
// which "qllog.txt" can be created. The library's state is fresh at the start
// and let go at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/tests/temp_machine.h"
#include "platform/win32/machine_env.h"

namespace configapitest {

inline constexpr const char* kStoreKey = "Software\\norvex wireless networking\\Driver";
inline constexpr const char* kInstanceId = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

class StoreMachine : public ::testing::Test {
  protected:
    explicit StoreMachine(win32::Edition edition = win32::Edition::WinXP);
    ~StoreMachine() override;

    void setEdition(win32::Edition edition) { machine_.setEdition(edition); }
    // The adapter's keys as an installer writes them; its driver key path.
    std::string installAdapter();

    // "qllog.txt" in the working directory.
    void createLogFile() const;
    // Its content with the line ends as a program reads them in text mode.
    std::string logContent() const;
    std::string rawLogContent() const;
    std::filesystem::path workDir() const { return machine_.root() / "work"; }

    win32::testing::TempMachine machine_;
};

}  // namespace configapitest
