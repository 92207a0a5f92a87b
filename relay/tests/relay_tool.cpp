/*
 * Plays a tool's side of the relay: open obtains one device handle, and send puts a request into a
 * fresh output buffer, issues one DeviceIoControl and reads the answer from that same buffer. The
 * handle is the state the calls share, so open must succeed before send can reach the relay.
 */
#include "relay/tests/relay_tool.h"

#include <algorithm>
#include <span>

#include "base/bytes.h"
#include "platform/win32/devices.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"

using namespace win32;

namespace relaytest {

std::vector<uint8_t> oidInput(uint32_t oid) {
    bytes::Builder b;
    b.u32(oid);
    return b.take();
}

UilRequest toolRequest(uint16_t function, uint32_t handle, uint16_t length, uint16_t type) {
    UilRequest r;
    r.handle = handle;
    r.status = UIL_ERR_NSTL;
    r.function = function;
    r.length = length;
    r.type = type;
    return r;
}

bool RelayTool::open(const std::string& productCode) {
    close();
    // With "KIV" the tries are \\.\QUKIV48.VXD, then \\.\QUKIV51.VXD; the first that opens wins.
    for (const char* digits : {"48", "51"}) {
        const std::string name = "\\\\.\\QU" + productCode + digits + ".VXD";
        device_ = CreateFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
        if (device_ != INVALID_HANDLE_VALUE) {
            openedName_ = name;
            return true;
        }
        // Each failed try overwrites the error, so the second one's remains.
        openError_ = GetLastError();
    }
    return false;
}

bool RelayTool::close() {
    // INVALID_HANDLE_VALUE marks "not open", so a repeated close, or the destructor's after one,
    // does nothing and returns false.
    if (device_ == INVALID_HANDLE_VALUE) return false;
    const bool closed = CloseHandle(device_);
    device_ = INVALID_HANDLE_VALUE;
    return closed;
}

ToolCall RelayTool::send(const UilRequest& request, uint32_t code,
                         const std::vector<uint8_t>& input, size_t outputBytes) {
    // Starts zero-filled; a size below kUilDataOffset sends it without any request in it.
    std::vector<uint8_t> output(outputBytes);
    // As much of the request as the buffer holds.
    if (outputBytes >= kUilDataOffset)
        writeUilRequest(request, output, std::min(kUilDataBytes, outputBytes - kUilDataOffset));
    std::vector<uint8_t> in = input;
    ToolCall call;
    call.ok = DeviceIoControl(device_, code, in.empty() ? nullptr : in.data(), DWORD(in.size()),
                              output.empty() ? nullptr : output.data(), DWORD(output.size()),
                              &call.bytesReturned, nullptr);
    // Read at once, before another call can replace the thread's last error.
    if (!call.ok) call.error = GetLastError();
    if (auto answer = readUilRequest(output)) call.request = *answer;
    return call;
}

}  // namespace relaytest
