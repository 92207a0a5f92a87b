// The talks with the running driver: one session through the access
// library's global connection, opened with the product code "KIV" and
// checked against the build's driver identity (record 0x0826), and the few
// records the utility reads and writes in it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "adapter/shared/ltv.h"
#include "adapter/shared/record_types.h"
#include "regcfg/exit_codes.h"
#include "regcfg/variant.h"

namespace regcfg {

using MacAddress = std::array<uint8_t, 6>;

// Connected while it lives; the destructor disconnects.
class DriverSession {
  public:
    DriverSession() = default;
    ~DriverSession();
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // kExitSuccess; kExitNoDriver when the connect failed; kExitWrongDriver
    // when checkIdentity and the driver's 0x0826 is not major.minor of the
    // build (the session is closed again then).
    ExitCode open(const Variant& variant, bool checkIdentity);

    // The record's value as the driver answered it, at most length - 1
    // words; nullopt when the get failed or carried no value.
    std::optional<LTV> get(uint16_t type, uint16_t length);
    // The results of puts and applies are not looked at: the driver keeps
    // what it is given for the next apply, and the registry holds it too.
    void put(const LTV& record);
    void apply();

  private:
    bool open_ = false;
};

// Record 0x0900 with the 102 characters of a key text, and an apply.
void sendKeyText(DriverSession& session, std::string_view text);
// Record 0x0902 with 0 or 1, and an apply.
void switchRadio(DriverSession& session, uint16_t on);
std::optional<MacAddress> readMacAddress(DriverSession& session);
// The desired network name, up to its byte count, within what the answer
// holds and up to a zero.
std::optional<std::string> readDesiredSsid(DriverSession& session);

}  // namespace regcfg
