// A registry string as the driver keeps it after conversion, within the
// byte size the parameter table gives: a 16-bit character count, the 8-bit
// characters and a zero byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

template <size_t Bytes>
struct RegistryText {
    static_assert(Bytes >= 3);
    static constexpr size_t kMaxChars = Bytes - 3;
    std::array<uint8_t, Bytes> raw{};

    uint16_t count() const { return static_cast<uint16_t>(raw[0] | raw[1] << 8); }
    std::span<const uint8_t> text() const {
        return {raw.data() + 2, count() <= kMaxChars ? count() : kMaxChars};
    }
    bool empty() const { return count() == 0; }
    std::span<uint8_t> bytes() { return raw; }
};
