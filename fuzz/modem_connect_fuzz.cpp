// The connect request from any settings and any dial script: a request is
// at most 256 bytes, begins with 7, ends with 0, and its items lie within
// it. Input: the settings record's bytes, then the script file's text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "monitor/modem/modem_protocol.h"

namespace {

template <size_t N>
void fill(std::array<char, N>& field, FuzzInput& in) {
    // A length byte, then that many bytes; the rest of the field stays 0.
    const size_t n = std::min<size_t>(in.byte(), N);
    for (size_t i = 0; i < n; ++i) field[i] = static_cast<char>(in.byte());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    monitor::modem::ModemDialSettings s;
    const size_t head = std::min<size_t>(size, 1024);
    FuzzInput in({data, head});
    fill(s.phone1, in);
    fill(s.phone2, in);
    fill(s.user, in);
    fill(s.password, in);
    fill(s.scriptPath, in);
    s.address = in.word() | uint32_t{in.word()} << 16;
    s.mask = in.word() | uint32_t{in.word()} << 16;
    s.dns1 = in.word();
    s.dns2 = in.word();
    const uint8_t flags = in.byte();
    s.dnsFlag = flags & 3;
    s.addressFlag = flags >> 2 & 3;
    s.scriptFlag = flags >> 4 & 3;
    const std::string_view script(reinterpret_cast<const char*>(data) + head, size - head);
    const auto request = monitor::modem::EncodeConnect(&s, script);
    if (!request) return 0;
    const auto& r = *request;
    if (r.size() > monitor::modem::kRequestBytes || r.size() < 2 || r[0] != 7 || r.back() != 0)
        std::abort();
    size_t at = 1;
    while (at < r.size() - 1) {
        if (at + 2 > r.size() - 1 || at + 2 + r[at + 1] > r.size() - 1) std::abort();
        at += 2 + r[at + 1];
    }
    return 0;
}
