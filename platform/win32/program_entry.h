// The start of every program of the machine, before its own code runs, as
// the loader and the runtime's start-up code do it on Windows.
//
// Rules the callers may rely on:
// - A program started on a directory that holds no machine (no readable
//   settings) writes "<name>: no machine in "<dir>" (tarnet-machine create
//   --os ... makes one)" on its standard error and ends with
//   kExitNoMachine, having made or touched nothing.
// - A program started from a Linux shell (not through CreateProcess and its
//   runner) logs its start in the machine's process log, by its own process
//   id, and its end with its exit code, as the runner does for the others;
//   so `tarnet-machine processes` shows it and `stop` ends it.
#pragma once

#include <filesystem>
#include <string>

namespace win32 {

// No program of the system ends with this code of its own.
inline constexpr int kExitNoMachine = 78;

// "no machine in "<dir>" (tarnet-machine create --os ... makes one)"
std::string noMachineText(const std::filesystem::path& dir);

// Loads the default machine's settings; false when there is none, after
// "<name>: no machine in ..." went to standard error.
bool loadMachineOrTell();

// What the start-up code runs; returns only when the program may start.
void enterMachineProgram();

}  // namespace win32
