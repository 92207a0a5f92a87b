// Where the tests' monitor runs from: its Windows path, and the bin folder
// (set before any machine is made) that the machine maps as that folder.
#pragma once

#include <stdlib.h>

namespace monitor::testing {

inline constexpr const char* kProgram = "C:\\Program Files\\Tarnet\\SMKIV";
inline constexpr const char* kResourceLibrary = "C:\\Program Files\\Tarnet\\smkivnls.dll";

struct BinFolder {
    BinFolder() { ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0); }
};

}  // namespace monitor::testing
