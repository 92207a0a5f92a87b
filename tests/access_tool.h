// A small tool on the adapter access library: it connects to the adapter's
// driver, puts and gets a record, runs an action and disconnects, as every
// tool of the system does. The same code runs in-process on the simulated
// CPU and as a program of its own against the machine's host.
#pragma once

#include <cstdint>
#include <string_view>

struct AccessToolRun {
    uint32_t connect = 0xFFFF;
    uint32_t put = 0xFFFF;
    uint32_t get = 0xFFFF;
    uint16_t channelRead = 0;
    uint32_t action = 0xFFFF;
    uint32_t interfaceNumber = 0;
    uint32_t disconnect = 0xFFFF;
};

// Sets the own channel (record 0xFC03), reads it back and applies.
AccessToolRun runAccessTool(std::string_view productCode, uint16_t channel);
