/*
 * Turns an error code into text by a linear search of a constant table, falling back to the bare
 * number.
 */
#include "platform/win32/error_text.h"

#include <string_view>

#include "platform/win32/errors.h"
#include "platform/win32/services.h"

namespace win32 {

namespace {

struct ErrorWords {
    LONG code;
    std::string_view words;
};

// Give a code one entry only: the search stops at the first match, so a second would not show. The
// order has no other meaning, and a code left out still prints as its number. The service codes
// are not among those in errors.h.
constexpr ErrorWords kErrorWords[] = {
    {ERROR_FILE_NOT_FOUND, "file not found"},
    {ERROR_PATH_NOT_FOUND, "path not found"},
    {ERROR_ACCESS_DENIED, "access denied"},
    {ERROR_INVALID_HANDLE, "invalid handle"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_INVALID_PARAMETER, "invalid parameter"},
    {ERROR_INVALID_NAME, "invalid name"},
    {ERROR_MOD_NOT_FOUND, "module not found"},
    {ERROR_PROC_NOT_FOUND, "procedure not found"},
    {ERROR_BAD_EXE_FORMAT, "not a valid program or module"},
    {ERROR_DIRECTORY, "no such directory"},
    {ERROR_BADDB, "registry damaged"},
    {ERROR_CANTOPEN, "registry cannot be opened"},
    {ERROR_CANTREAD, "registry cannot be read"},
    {ERROR_CANTWRITE, "registry cannot be written"},
    {ERROR_DLL_INIT_FAILED, "module initialization failed"},
    {ERROR_CALL_NOT_IMPLEMENTED, "not on this edition"},
    {ERROR_INVALID_SERVICE_CONTROL, "the service does not take that request"},
    {ERROR_SERVICE_REQUEST_TIMEOUT, "the service did not answer in time"},
    {ERROR_SERVICE_ALREADY_RUNNING, "the service runs already"},
    {ERROR_SERVICE_DISABLED, "the service is disabled"},
    {ERROR_SERVICE_DOES_NOT_EXIST, "no such service"},
    {ERROR_SERVICE_CANNOT_ACCEPT_CTRL, "the service cannot take requests now"},
    {ERROR_SERVICE_NOT_ACTIVE, "the service is not running"},
};

}  // namespace

std::string errorText(LONG code) {
    // Built before the search because both results use it: 5 gives "access denied (error 5)",
    // while 4 has no entry and gives "error 4".
    const std::string number = "error " + std::to_string(code);
    for (const auto& e : kErrorWords)
        if (e.code == code) return std::string(e.words) + " (" + number + ")";
    return number;
}

}  // namespace win32
