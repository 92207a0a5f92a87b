// Information requests as NDIS hands them to the miniport: a query or set
// through the adapter's request queue, waited for to its completion, pended
// or not, and the buffers the standard 802.11 structures travel in.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/tests/core_machine.h"
#include "platform/kernel/ndis_oids.h"

namespace infotest {

struct Answer {
    kern::NDIS_STATUS status = 0;
    kern::ULONG done = 0;
    kern::ULONG needed = 0;
    std::vector<uint8_t> bytes;  // the whole buffer after the request

    uint32_t u32(size_t at = 0) const;
    uint64_t u64(size_t at) const;
    // The counter answered, in the 4 or 8 bytes written.
    uint64_t count() const { return done == 4 ? u32() : u64(0); }
    std::vector<uint8_t> first(size_t n) const {
        return {bytes.begin(), bytes.begin() + std::ptrdiff_t(n)};
    }
};

Answer query(coretest::DriverMachine& m, kern::NdisAdapter* adapter, kern::NDIS_OID oid,
             kern::ULONG length);
Answer set(coretest::DriverMachine& m, kern::NdisAdapter* adapter, kern::NDIS_OID oid,
           std::vector<uint8_t> value);
Answer setU32(coretest::DriverMachine& m, kern::NdisAdapter* adapter, kern::NDIS_OID oid,
              uint32_t value);

std::vector<uint8_t> u32Bytes(uint32_t v);
// NDIS_802_11_SSID of the name; its length field as given, else the name's.
std::vector<uint8_t> ssidBytes(std::string_view name, int64_t declared = -1);
// NDIS_802_11_WEP: Length (12 + key, unless given), KeyIndex, KeyLength,
// the key.
std::vector<uint8_t> wepBytes(uint32_t keyIndex, const std::vector<uint8_t>& key,
                              int64_t length = -1);
// A name's bytes in 16-bit characters, as NDIS passes the machine name.
std::vector<uint8_t> utf16(std::string_view name);

// The statuses the protocol saw from index `from` on.
std::vector<kern::NDIS_STATUS> statusesSince(kern::NdisAdapter* adapter, size_t from);

}  // namespace infotest
