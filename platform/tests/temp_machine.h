// A machine of its own for one test: a fresh machine directory (removed
// afterwards) that the process uses while the object lives, optionally a
// bin folder of its own, and the working directory put back at the end.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/machine_env.h"

namespace win32::testing {

class TempMachine {
  public:
    struct Options {
        Edition edition = Edition::WinXP;
        bool ownBinDir = false;  // TARNET_BIN_DIR points to an empty folder of this machine's
    };
    TempMachine() : TempMachine(Options{}) {}
    explicit TempMachine(Options options);
    ~TempMachine();
    TempMachine(const TempMachine&) = delete;
    TempMachine& operator=(const TempMachine&) = delete;

    // The folder that holds the machine directory (and the bin folder).
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path dir() const { return root_ / "machine"; }
    std::filesystem::path bin() const { return root_ / "bin"; }
    void setEdition(Edition edition);
    // Writes a file below root(), making its folders.
    void write(const std::filesystem::path& relative, std::string_view content) const;
    std::string read(const std::filesystem::path& relative) const;

  private:
    std::filesystem::path root_;
    std::filesystem::path savedCwd_;
    std::optional<std::string> savedBin_;
    bool ownBin_ = false;
};

}  // namespace win32::testing
