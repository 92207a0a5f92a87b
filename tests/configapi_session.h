// One session of the configuration API library with the machine's driver, as
// configapi-smoke runs it: the library loaded by its path, connect, read the
// channel, set it, read it back, disconnect.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/machine_env.h"

namespace crosstest {

struct LibrarySession {
    // 0 when every call succeeded, 1 when one failed, 2 when the library
    // cannot be loaded or lacks an export.
    int exit = 0;
    // One line a call, "<export> <result>", with the value read after a
    // getter's.
    std::string output;
};

LibrarySession runLibrarySession(win32::Edition edition, uint32_t channel);

}  // namespace crosstest
