// The scratch machines of the fuzz targets, kept in memory where the host
// has a memory file system: every input writes files or the registry, and a
// disk file system writes a file that was emptied and filled again out at
// its close, which alone holds an input for a millisecond or more.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include "platform/tests/temp_machine.h"

// Points the temporary folder at /dev/shm, unless the user chose one.
inline void keepScratchInMemory() {
    if (!::getenv("TMPDIR") && ::access("/dev/shm", W_OK | X_OK) == 0)
        ::setenv("TMPDIR", "/dev/shm", 0);
}

struct ScratchInMemory {
    ScratchInMemory() { keepScratchInMemory(); }
};

// A machine of its own for the fuzz run, in memory when it can be.
class ScratchMachine : private ScratchInMemory, public win32::testing::TempMachine {
  public:
    ScratchMachine() = default;
    explicit ScratchMachine(Options options) : TempMachine(options) {}
};
