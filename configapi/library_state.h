// What the library keeps for the whole process, as one copy of the library
// did per process. The profile store and the log file keep their own parts
// (profile_store.h, log_file.h); resetLibraryState() puts everything back
// as it is at load.
#pragma once

#include <cstdint>
#include <string>

#include "configapi/ql_codes.h"
#include "configapi/scan_list.h"

// The room of the two texts a caller can fetch, terminating zero included.
inline constexpr size_t kLibraryTextBytes = 256;

struct LibraryState {
    // 1 while the library holds the connection QLConnect opened.
    uint32_t Connected = 0;
    // The last request that ended with a non-zero result.
    std::string GeneralErrorString;
    // The exit line of the last function that ended.
    std::string ReturnString;
    // Of the identity and compatibility checks; named in the log's banner.
    uint32_t compatibilityStatus = QL_COMPATIBILITY_UNCHECKED;
    // The last scan's results.
    ScanList APs;
    // The BSSID the adapter was joined to after the last scan for the
    // desired network.
    MacAddress ScanCurrentBSSID{};
};

LibraryState& libraryState();

// Closes a connection left open, the log file, and forgets everything.
void resetLibraryState();
