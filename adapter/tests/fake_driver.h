// The fake drivers of the tests: one set for every subsystem whose tests
// stand in for the adapter's driver (the access library's TestDriver, the
// configuration library's KeepingDriver, the host's test driver). A fake
// answers the private request in place, as the driver's query of
// OID_UIL_REQUEST does; fake_devices.h plugs fakes into a tool's device
// namespace, fake_miniport.h into the kernel stand-in.
#pragma once

#include <cstdint>
#include <span>

#include "adapter/shared/uil_request.h"

namespace fakedriver {

inline constexpr uint32_t kNdisSuccess = 0;

inline constexpr uint32_t kNdisInvalidLength = 0xC0010014;

// The connection every fake keeps as the driver does: a connect gets the
// handle, or 68 while one is held (or refused); other functions up to a
// put need that handle (else 70), a disconnect ends the connection, and
// functions beyond a put do nothing. True when r is left to the fake
// (an action, diagnostic message, get or put on the connection).
bool serveConnection(UilRequest& r, bool& connected, uint32_t handle, bool refused = false);

class Driver {
  public:
    virtual ~Driver() = default;
    // One request in place: an NDIS status, and the bytes written.
    virtual uint32_t query(std::span<uint8_t> buffer, uint32_t& written) = 0;
    // The device-control call itself fails (ERROR_GEN_FAILURE) before the
    // driver sees the request.
    virtual bool failsCalls() const { return false; }
    // Behind the relay a failed query still reads as success (the request's
    // own status tells); else it fails the call with ERROR_GEN_FAILURE.
    virtual bool relayHidesFailures() const { return false; }

  protected:
    // The connection rule above, on this fake's connection.
    bool serveConnection(UilRequest& r, uint32_t handle, bool refused = false) {
        return fakedriver::serveConnection(r, connected_, handle, refused);
    }
    bool connected_ = false;
};

}  // namespace fakedriver
