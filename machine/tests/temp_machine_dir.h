// A fresh machine directory for one test, named by TARNET_MACHINE so that
// the tool's commands find it, and removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>

#include "platform/tests/temp_folder.h"

namespace machine {

class TempMachineDir {
  public:
    TempMachineDir() {
        root_ = win32::testing::makeTempFolder("tarnet-machine");
        dir_ = root_ / "machine";
        ::setenv("TARNET_MACHINE", dir_.c_str(), 1);
    }
    ~TempMachineDir() {
        ::unsetenv("TARNET_MACHINE");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempMachineDir(const TempMachineDir&) = delete;
    TempMachineDir& operator=(const TempMachineDir&) = delete;

    // The machine directory (not yet there) and the folder around it.
    const std::filesystem::path& dir() const { return dir_; }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    std::filesystem::path dir_;
};

}  // namespace machine
