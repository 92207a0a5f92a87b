// The one way the status monitor's requests leave it: the adapter access
// library's global connection, the demo simulator, or a stand-in that a
// test scripts. Records
// are word buffers as the library takes them ([0] length, [1] type, data).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "adapter/lib/adapter_locator.h"

namespace monitor {

class RequestSeam {
  public:
    virtual ~RequestSeam() = default;
    // uil_connect with the adapters' identifiers to look for.
    virtual uint32_t connect(std::string_view productCode, DeviceIds ids) = 0;
    virtual uint32_t connectTest(std::string_view productCode) = 0;
    virtual uint32_t globalConnect() = 0;
    virtual uint32_t globalDisconnect() = 0;
    virtual void globalClose() = 0;
    // Disconnect, close, free.
    virtual uint32_t disconnect() = 0;
    virtual uint32_t action(uint16_t code) = 0;
    virtual uint32_t getInfo(std::span<uint16_t> ltv) = 0;
    // The record is the monitor's own copy: nothing comes back in it.
    virtual uint32_t putInfo(std::span<uint16_t> ltv) = 0;
    virtual uint32_t sendDiagMsg(std::span<const uint8_t> frame, uint16_t messageType) = 0;
    // Whether the session on that system (GetOSType) goes through the 98/ME
    // relay: opened, attached and detached in steps of its own.
    virtual bool usesRelay(uint32_t osType) const = 0;
};

// Over the access library's one global connection.
std::unique_ptr<RequestSeam> makeLibrarySeam();

}  // namespace monitor
