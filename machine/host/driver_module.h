// A driver module: the driver's file (QLKIV51B.SYS, QLKIV51.SYS) is a shared
// object in the machine's module folder, the bin folder, that exports its
// entry point under the C name "DriverEntry":
//
//   extern "C" kern::NTSTATUS DriverEntry(kern::DRIVER_OBJECT*, kern::UNICODE_STRING*);
//
// It links the kernel stand-in's shared library, so that it works on the
// kernel the host booted. The host enters it through the NDIS stand-in
// (Ndis::loadDriver), which runs the entry at passive level with the
// driver's service key as registry path.
//
// A module is found by its file name alone, ignoring case, in that one
// folder: never through a search path or the working directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/kernel/wdm.h"

namespace machine {

inline constexpr const char* kDriverEntryName = "DriverEntry";

class DriverModule {
  public:
    ~DriverModule();
    DriverModule(const DriverModule&) = delete;
    DriverModule& operator=(const DriverModule&) = delete;

    struct Loaded {
        std::unique_ptr<DriverModule> module;
        std::string error;  // a sentence when there is no module
    };
    static Loaded load(const std::filesystem::path& folder, const std::string& fileName);

    kern::PDRIVER_INITIALIZE entry() const { return entry_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    DriverModule(void* handle, kern::PDRIVER_INITIALIZE entry, std::filesystem::path path)
        : handle_(handle), entry_(entry), path_(std::move(path)) {}
    void* handle_;
    kern::PDRIVER_INITIALIZE entry_;
    std::filesystem::path path_;
};

}  // namespace machine
