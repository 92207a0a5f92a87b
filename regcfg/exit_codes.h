// The utility's exit codes, which set-up scripts test.
#pragma once

#include <cstdint>

namespace regcfg {

using ExitCode = uint32_t;

inline constexpr ExitCode kExitSuccess = 0;
// No command, an unknown command, or a character outside '!' to 'w'.
inline constexpr ExitCode kExitUsage = 1;
// The locator found no adapter's driver key.
inline constexpr ExitCode kExitNoAdapter = 2;
// The registry could not be written, a profile without "ConfigName", or a
// stored text that does not unscramble to a valid record.
inline constexpr ExitCode kExitRegistry = 3;
// A command longer than one character, a wrong argument count or a bad
// argument.
inline constexpr ExitCode kExitBadArguments = 4;
// The driver identity in the registry or of the running driver is not the
// one this build requires.
inline constexpr ExitCode kExitWrongDriver = 5;
// The driver could not be reached.
inline constexpr ExitCode kExitNoDriver = 6;

// "@": the status monitor is installed or not.
inline constexpr ExitCode kExitMonitorInstalled = 101;
inline constexpr ExitCode kExitMonitorAbsent = 100;
// "#": more than one adapter instance, or at most one.
inline constexpr ExitCode kExitMoreInstalled = 300;
inline constexpr ExitCode kExitOneInstalled = 301;
// "R 2": this plus the driver key's "DriverEnable".
inline constexpr ExitCode kExitRadioBase = 200;

}  // namespace regcfg
