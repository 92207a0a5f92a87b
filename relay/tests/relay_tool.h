// A tool's use of the relay on 98 and ME: it opens the relay under the name
// made of "QU", the product code and "48.VXD", failing that under the
// relay's own file name, and sends private requests with DeviceIoControl.
// Call from a passive task (a tool's thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adapter/shared/uil_codes.h"
#include "adapter/shared/uil_request.h"
#include "platform/win32/types.h"

namespace relaytest {

struct ToolCall {
    bool ok = false;
    win32::DWORD error = 0;  // the last error of a call that failed
    win32::DWORD bytesReturned = 0;
    UilRequest request;  // as the call left the output buffer
};

// The 4 input bytes every private request carries.
std::vector<uint8_t> oidInput(uint32_t oid = OID_UIL_REQUEST);

// A request as the access library presets it: status 69, so that a buffer
// nobody wrote never reads as success.
UilRequest toolRequest(uint16_t function, uint32_t handle = 0, uint16_t length = 2,
                       uint16_t type = 0);

class RelayTool {
  public:
    RelayTool() = default;
    ~RelayTool() { close(); }
    RelayTool(const RelayTool&) = delete;
    RelayTool& operator=(const RelayTool&) = delete;

    // False with the last error of the second try when neither name opens.
    bool open(const std::string& productCode = "KIV");
    const std::string& openedName() const { return openedName_; }
    win32::DWORD openError() const { return openError_; }
    bool close();

    // Sends request in an output buffer of outputBytes, with that code and input.
    ToolCall send(const UilRequest& request, uint32_t code = kUilDeviceControlCode,
                  const std::vector<uint8_t>& input = oidInput(),
                  size_t outputBytes = kUilRequestBytes);
    ToolCall connect() { return send(toolRequest(UIL_FUNC_CONNECT)); }
    ToolCall get(uint32_t handle, uint16_t type, uint16_t length) {
        return send(toolRequest(UIL_FUNC_GET_INFO, handle, length, type));
    }

  private:
    win32::HANDLE device_ = win32::INVALID_HANDLE_VALUE;
    std::string openedName_;
    win32::DWORD openError_ = 0;
};

}  // namespace relaytest
