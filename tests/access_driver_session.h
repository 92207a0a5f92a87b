// A tool's session with the real driver through the access library: it
// reads the adapter (address, driver identity, link), writes the desired
// network name and reads it back, applies, reads it again and disconnects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/adapter_readout.h"

struct DriverSessionRun {
    machine::AdapterReadout readout;  // its connect, gets and (last) disconnect
    uint32_t putSsid = machine::kNotRun;
    uint32_t getSsid = machine::kNotRun;
    std::string ssidRead;
    uint32_t action = machine::kNotRun;
    uint32_t getSsidApplied = machine::kNotRun;
    std::string ssidApplied;  // what the driver replayed at the apply
};

DriverSessionRun runDriverSession(std::string_view productCode, std::string_view desiredSsid);
