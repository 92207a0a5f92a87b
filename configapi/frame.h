// The frame every export shares: the entry line, the exit line that becomes
// ReturnString, and the logging wrappers around the adapter access library's
// request functions, which map a request's result to a QL_ code.
//
// An export reads:
//     Call call("QLChannelGet");
//     if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
//     ... the work ...
//     return call.end(result);
#pragma once

#include <cstdint>
#include <span>

#include "configapi/log_file.h"
#include "configapi/ql_codes.h"
#include "configapi/ql_texts.h"

// "\n>>> entering %s ***\n".
void EntryLog(const char* name);
// Builds ReturnString from the name (or "ANY FUNCTION"), the failure text
// (or "NORMAL RETURN") and the result, writes it to the log, and returns the
// result.
uint32_t ExitLog(const char* name, const char* failureText, uint32_t result);

class Call {
  public:
    explicit Call(const char* name) : name_(name) { EntryLog(name); }
    uint32_t fail(const char* failureText, uint32_t result) const {
        return ExitLog(name_, failureText, result);
    }
    uint32_t end(uint32_t result) const { return ExitLog(name_, nullptr, result); }
    const char* name() const { return name_; }

  private:
    const char* name_;
};

// The wrappers: each calls the access library, logs the result under the
// access library's function name, keeps the text of a failure in
// GeneralErrorString, and returns QL_SUCCESS, QL_INCOMPATIBLE (for
// UIL_ERR_INCOMP_DRV) or QL_GENERAL_ERROR.
uint32_t UILConnect(const char* productCode);
uint32_t UILDisconnect();
uint32_t UILAction(uint16_t code);
uint32_t UILGetInfo(std::span<uint16_t> ltv);
uint32_t UILPutInfo(std::span<uint16_t> ltv);
uint32_t UILSendDiagMsg(std::span<const uint8_t> message);

// The record-access core, on a record of words: [0] the length word (type
// word and value words), [1] the type, then the value; the span covers the
// length word and as many words as it asks for. Both connect and disconnect
// around the request when the library holds no connection.
// 0, or QL_DATA_NOT_AVAILABLE when the request failed or the answer carries
// no value (length word 0 or 1).
uint32_t RecordGet(std::span<uint16_t> ltv);
// 0, or QL_DATA_NOT_WRITEABLE when the put or the apply after it failed;
// QL_INVALID_PARAMETER for an empty record. The apply follows a put of
// 0xFC00 to 0xFC7F (but 0xFC02), 0x0901 and 0x0902, whatever the put gave.
uint32_t RecordPut(std::span<uint16_t> ltv);
// Whether a put of this record type is followed by an apply.
bool appliesAfterPut(uint16_t type);

// The product code under which the access library finds the driver.
inline constexpr const char* kProductCode = "KIV";
