/*
 * Sends OID queries and sets to an adapter inside the simulated machine and builds the byte
 * strings they carry. Queries and sets share one request path, which returns status, byte counts
 * and buffer together in an Answer. The builders serve both as input to sets and as expected
 * answers.
 */
#include "driver/tests/info_fixture.h"

#include "base/bytes.h"

using namespace kern;

namespace infotest {

uint32_t Answer::u32(size_t at) const {
    uint32_t v = 0;
    bytes::load32(bytes, at, v);
    return v;
}

uint64_t Answer::u64(size_t at) const {
    // The low word comes first.
    return u32(at) | uint64_t{u32(at + 4)} << 32;
}

namespace {

Answer request(coretest::DriverMachine& m, NdisAdapter* adapter, bool isQuery, NDIS_OID oid,
               std::vector<uint8_t> buffer) {
    Answer a;
    a.bytes = std::move(buffer);
    m.run([&] {
        a.status = adapter->request(isQuery, oid, a.bytes.empty() ? nullptr : a.bytes.data(),
                                    static_cast<ULONG>(a.bytes.size()), &a.done, &a.needed);
    });
    return a;
}

}  // namespace

Answer query(coretest::DriverMachine& m, NdisAdapter* adapter, NDIS_OID oid, ULONG length) {
    // The 0xEE fill makes bytes the driver left alone stand out from zeros it wrote.
    return request(m, adapter, true, oid, std::vector<uint8_t>(length, 0xEE));
}

Answer set(coretest::DriverMachine& m, NdisAdapter* adapter, NDIS_OID oid,
           std::vector<uint8_t> value) {
    return request(m, adapter, false, oid, std::move(value));
}

Answer setU32(coretest::DriverMachine& m, NdisAdapter* adapter, NDIS_OID oid, uint32_t value) {
    return set(m, adapter, oid, u32Bytes(value));
}

std::vector<uint8_t> u32Bytes(uint32_t v) {
    bytes::Builder b;
    b.u32(v);
    return b.take();
}

// A negative declared means the true length; another value lets the length disagree with the name.
// Names under 32 characters are padded, giving 36 bytes.
std::vector<uint8_t> ssidBytes(std::string_view name, int64_t declared) {
    bytes::Builder b;
    b.u32(static_cast<uint32_t>(declared >= 0 ? declared : int64_t(name.size())));
    b.text(name);
    b.zeros(name.size() < 32 ? 32 - name.size() : 0);
    return b.take();
}

std::vector<uint8_t> wepBytes(uint32_t keyIndex, const std::vector<uint8_t>& key, int64_t length) {
    bytes::Builder b;
    // Covers three 4-byte fields and the key: 17 for a 5-byte key.
    b.u32(static_cast<uint32_t>(length >= 0 ? length : int64_t(12 + key.size())));
    b.u32(keyIndex);
    b.u32(static_cast<uint32_t>(key.size()));
    b.put(key);
    return b.take();
}

std::vector<uint8_t> utf16(std::string_view name) {
    bytes::Builder b;
    // The cast keeps characters above 0x7F from being sign-extended.
    for (char c : name) b.u16(static_cast<uint8_t>(c));
    return b.take();
}

std::vector<NDIS_STATUS> statusesSince(NdisAdapter* adapter, size_t from) {
    // A start beyond the end gives an empty list.
    const auto& s = adapter->protocol().statuses;
    return {s.begin() + static_cast<std::ptrdiff_t>(std::min(from, s.size())), s.end()};
}

}  // namespace infotest
