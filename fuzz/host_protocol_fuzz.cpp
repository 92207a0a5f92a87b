// Arbitrary bytes as what a tool sends the host, or the host a tool: the
// frame's length and the body's readers. Nothing may crash or read past the
// input, and whatever a reader accepts must write back to the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/win32/host_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace win32::host;
    const std::span<const uint8_t> in(data, size);
    if (size >= kFrameHeader) {
        const auto length = frameBodyLength(in.first<kFrameHeader>());
        if (length) expect(*length >= 1 && *length <= kMaxFrameBody);
    }
    if (const auto request = decodeRequest(in)) {
        const std::vector<uint8_t> again = encodeRequest(*request);
        expect(std::equal(again.begin(), again.end(), in.begin(), in.end()));
    }
    if (const auto reply = decodeReply(in)) {
        const std::vector<uint8_t> again = encodeReply(*reply);
        expect(std::equal(again.begin(), again.end(), in.begin(), in.end()));
    }
    return 0;
}
