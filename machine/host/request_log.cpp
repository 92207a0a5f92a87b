/*
 * Sifts device control calls for action, get and put requests and keeps a small record of each.
 * record tests the control code, then the object identifier, then the function, and silently drops
 * a call at the first test that fails. describe turns a record into a line of text.
 */
#include "machine/host/request_log.h"

#include <cstdio>

#include "adapter/shared/uil_codes.h"
#include "adapter/shared/uil_request.h"
#include "base/bytes.h"

namespace machine {

namespace {

bool kindOf(uint16_t function, DriverRequest::Kind& kind) {
    switch (function) {
        case UIL_FUNC_ACTION:
            kind = DriverRequest::Kind::Action;
            return true;
        case UIL_FUNC_GET_INFO:
            kind = DriverRequest::Kind::Get;
            return true;
        case UIL_FUNC_PUT_INFO:
            kind = DriverRequest::Kind::Put;
            return true;
        default:
            return false;
    }
}

const char* nameOf(DriverRequest::Kind kind) {
    switch (kind) {
        case DriverRequest::Kind::Action:
            return "ACTION";
        case DriverRequest::Kind::Get:
            return "GET";
        case DriverRequest::Kind::Put:
            return "PUT";
    }
    return "?";
}

}  // namespace

std::string describe(const DriverRequest& request) {
    // Room to spare: the codes are 16 bits wide, so the longest line, an undelivered action, takes
    // 39 characters and the terminator.
    char line[64];
    std::snprintf(line, sizeof line, "%s 0x%04X -> 0x%04X%s", nameOf(request.kind), request.code,
                  request.status, request.delivered ? "" : " (not delivered)");
    return line;
}

void RequestLog::record(uint32_t code, std::span<const uint8_t> in, std::span<const uint8_t> sent,
                        std::span<const uint8_t> answer, bool delivered) {
    uint32_t oid = 0;
    // The order matters: oid is compared only once load32 has reported that it could read it.
    if (code != kUilDeviceControlCode || !bytes::load32(in, 0, oid) || oid != OID_UIL_REQUEST)
        return;
    // The request as the tool sent it says what was asked; the status is the
    // only word read from the answer, which a failed call may leave as sent.
    uint16_t function = 0;
    DriverRequest r;
    // A word that cannot be read drops the whole request instead of logging a zero. r is local
    // until the end, so a half-filled record does not reach the list.
    if (!bytes::load16(sent, kUilFunctionOffset, function) || !kindOf(function, r.kind) ||
        !bytes::load16(sent, kUilTypeOffset, r.code) ||
        !bytes::load16(answer, kUilStatusOffset, r.status))
        return;
    r.delivered = delivered;
    entries_.push_back(r);
}

// Repeated codes stay in: two gets of the same record give two elements.
std::vector<uint16_t> RequestLog::codes(DriverRequest::Kind kind) const {
    std::vector<uint16_t> out;
    for (const DriverRequest& r : entries_)
        if (r.kind == kind) out.push_back(r.code);
    return out;
}

}  // namespace machine
