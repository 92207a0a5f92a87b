// Arbitrary private requests against a running adapter. The input's first
// two bytes give the buffer's length (at most 9000), the rest fills it from
// its first byte (zeros after). Each request goes through NDIS's query of
// OID_UIL_REQUEST into a buffer of exactly that length, so that a write past
// it is caught; the driver may not count more bytes written than the buffer
// holds, the kernel may see no fault, and the adapter must still answer a
// well-formed request afterwards.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "driver/tests/req_fixture.h"

namespace {

constexpr size_t kMaxBuffer = 9000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "driver_request_fuzz: %s\n", what);
    std::abort();
}

struct Harness {
    reqtest::RunningAdapter adapter;
    reqtest::Tool tool{adapter};
    uint32_t handle = 0;

    Harness() {
        if (tool.connect() != UIL_SUCCESS) fail("no connection at the start");
        handle = tool.handle;
    }
};

Harness& harness() {
    static Harness h;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Harness& h = harness();
    if (size < 2) return 0;
    const size_t length = std::min<size_t>(data[0] | data[1] << 8, kMaxBuffer);
    std::vector<uint8_t> buffer(length, 0);
    std::copy_n(data + 2, std::min(size - 2, length), buffer.begin());

    const reqtest::Reply r = h.tool.send(std::move(buffer));
    if (r.written > length) fail("more bytes written than the buffer holds");
    if (r.ndis == kern::NDIS_STATUS_PENDING) fail("a request left pending");

    // The driver's own identity is answered whatever the card's state.
    const reqtest::Reply check =
        h.tool.send(reqtest::uilBuffer(h.handle, UIL_FUNC_GET_INFO, 5, 0x0826));
    if (check.ndis != kern::NDIS_STATUS_SUCCESS || check.status() != UIL_SUCCESS ||
        check.word(0) != 0x33)
        fail("the adapter no longer answers");
    if (!h.adapter.m.faults.empty()) fail(h.adapter.m.faults.front().c_str());
    return 0;
}
