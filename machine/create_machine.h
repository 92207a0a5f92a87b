// Making a machine directory: its settings and its registry with the
// adapters installed. A machine appears whole or not at all: its settings
// file, which marks a directory as a machine, is written last, and a machine
// that is replaced stays in place until its successor is complete.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/machine_env.h"

namespace machine {

struct CreateOptions {
    win32::Edition edition = win32::Edition::WinXP;
    int adapters = 1;  // 0 to kMaxAdapters
    int cpus = 1;      // 1 to kMaxCpus
    bool admin = true;
    bool force = false;     // replace an existing machine
    bool demo = false;      // marks the machine as the demo's, which the demo may replace
    int wired = 0;          // wired Ethernet adapters, 0 to kMaxWired
    bool winsock2 = false;  // Windows Sockets 2 installed on 95
    std::vector<std::string> without;  // the machine's programs left out
};

inline constexpr int kMaxWired = 4;

inline constexpr int kMaxCpus = 64;

// Marks a machine that the demo made.
inline constexpr const char* kDemoMarker = "demo-machine";

struct CreateResult {
    bool ok = false;
    std::string error;  // a sentence for the user when !ok
};

// Creates the machine in dir and leaves the process using it (MachineEnv).
CreateResult createMachine(const std::filesystem::path& dir, const CreateOptions& options);

// True when dir holds a machine, or the remains of one whose creation broke off.
bool isMachineDir(const std::filesystem::path& dir);

}  // namespace machine
