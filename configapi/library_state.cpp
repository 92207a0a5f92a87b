/*
 * Keeps the process-wide state in one static object and resets it along with the connection,
 * profile store and log file.
 */
#include "configapi/library_state.h"

#include "adapter/lib/access_state.h"
#include "adapter/lib/driver_connection.h"
#include "configapi/log_file.h"
#include "configapi/profile_store.h"

LibraryState& libraryState() {
    static LibraryState s;
    return s;
}

void resetLibraryState() {
    uil_disconnect();
    accessState() = AccessState{};
    libraryState() = LibraryState{};
    resetProfileStore();
    resetLogFile();
}
