// A fresh folder of its own below the system's temporary folder, for the
// machine directories tests, fuzz targets and benchmarks make: named from a
// prefix and a unique tail, private to its owner. Without one nothing of the
// run can go on, so a failure ends the program.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace win32::testing {

inline std::filesystem::path makeTempFolder(std::string_view prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// The folder for the object's life: removed with everything in it at its end.
class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix) : path_(makeTempFolder(prefix)) {}
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace win32::testing
