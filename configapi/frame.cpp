/*
 * Writes the entry and exit lines of calls and passes requests on to the access library, turning
 * its results into QL_ codes. The request wrappers all go through mapped, which leaves a failure's
 * text in GeneralErrorString, while ExitLog leaves each exit line in ReturnString. Both strings
 * live in the shared library state and hold only the latest text.
 */
#include "configapi/frame.h"

#include <cstdio>
#include <string>

#include "adapter/lib/driver_connection.h"
#include "configapi/library_state.h"

namespace {

// Logs the access library's result and maps it.
uint32_t mapped(const char* function, uint32_t result) {
    QLLog(qltext::kUilResultLine, function, result, static_cast<int>(result));
    // A success returns before GeneralErrorString is touched, so the text of an earlier failure
    // stays there.
    if (result == UIL_SUCCESS) return QL_SUCCESS;
    const std::string name(CodeName(result));
    char text[kLibraryTextBytes];
    std::snprintf(text, sizeof text, qltext::kLowLevelError, name.c_str(), result,
                  static_cast<int>(result));
    libraryState().GeneralErrorString = text;
    QLLog(qltext::kGeneralErrorLine, text);
    // Other failures all become QL_GENERAL_ERROR; the exact code survives only in the log and in
    // GeneralErrorString.
    return result == UIL_ERR_INCOMP_DRV ? QL_INCOMPATIBLE : QL_GENERAL_ERROR;
}

}  // namespace

void EntryLog(const char* name) {
    QLLog(qltext::kEntryLine, name ? name : qltext::kAnyFunction);
}

uint32_t ExitLog(const char* name, const char* failureText, uint32_t result) {
    const std::string codeName(CodeName(result));
    char line[kLibraryTextBytes];
    std::snprintf(line, sizeof line, qltext::kExitLine, name ? name : qltext::kAnyFunction,
                  failureText ? failureText : qltext::kNormalReturn, codeName.c_str(), result,
                  static_cast<int>(result));
    // Nested calls overwrite this too. The outermost call exits last, so its line is the one that
    // remains.
    libraryState().ReturnString = line;
    logText(line);
    return result;
}

uint32_t UILConnect(const char* productCode) {
    return mapped("uil_connect", uil_connect(productCode));
}

uint32_t UILDisconnect() {
    return mapped("uil_disconnect", uil_disconnect());
}

uint32_t UILAction(uint16_t code) {
    return mapped("uil_action", uil_action(code));
}

uint32_t UILGetInfo(std::span<uint16_t> ltv) {
    return mapped("uil_get_info", uil_get_info(ltv));
}

uint32_t UILPutInfo(std::span<uint16_t> ltv) {
    return mapped("uil_put_info", uil_put_info(ltv));
}

uint32_t UILSendDiagMsg(std::span<const uint8_t> message) {
    return mapped("uil_send_diag_msg", uil_send_diag_msg(message, 0));
}
