// The two builds of the library: QAKIV51.DLL is variant 1, QAKIV51B.DLL
// variant 2, which reports its own version as 7.66 instead of 7.64.
#pragma once

#include <cstdint>

struct LibraryVersion {
    uint16_t major;
    uint16_t minor;
};

LibraryVersion libraryVersion();
