/*
 * Keeps the supported object identifiers in one compile-time array and hands out a read-only view
 * of its front part, so nothing is copied. The core's own entries must come first, because the
 * 802.11 ones are left out by cutting the tail.
 */
#include "driver/core/oid_lists.h"

#include <array>

using namespace kern;

namespace {

// In the order they are listed, the 802.11 ones following the core's own.
constexpr std::array<NDIS_OID, 42 + 27> kSupported = {
    0x00010101,
    0x00010103,
    0x00010104,
    0x00010105,
    0x00010106,
    0x00010107,
    0x00010108,
    0x00010109,
    0x0001010A,
    0x0001010B,
    0x0001010C,
    0x0001010D,
    0x0001010E,
    0x0001010F,
    0x00010110,
    0x00010111,
    0x00010114,
    0x00010202,
    0x00020101,
    0x00020102,
    0x00020103,
    0x00020104,
    0x00020105,
    0x01010101,
    0x01010102,
    0x01010103,
    0x01010104,
    0x01020101,
    0x01020102,
    0x01020103,
    0x01020201,
    0x01020202,
    0x01020203,
    0x01020204,
    0x01020205,
    0x01020206,
    0x01020207,
    0x00010112,
    0x00010115,
    0x00010116,
    0x00010113,
    0x00010102,
    // "NDT" 1
    0x0D010101,
    0x0D010102,
    0x0D010203,
    0x0D010204,
    0x0D010205,
    0x0D010206,
    0x0D010207,
    0x0D010108,
    0x0D01020A,
    0x0D01020B,
    0x0D01020C,
    0x0D01020D,
    0x0D01020E,
    0x0D010210,
    0x0D010211,
    0x0D020212,
    0x0D010113,
    0x0D010114,
    0x0D01011B,
    0x0D010115,
    0x0D010216,
    0x0D010217,
    0x0D010118,
    0x0D010119,
    0x0D01011A,
    0x0D01011C,
    0x0001021A,
};
// Index of the first 802.11 entry, 0x0D010101; it must change together with the 42 in the array's
// size.
constexpr size_t kCoreOwn = 42;

}  // namespace

std::span<const NDIS_OID> QLSupportedOids(bool withNdt) {
    // 69 entries with the flag, 42 without; the array is static, so the view stays valid.
    return std::span<const NDIS_OID>(kSupported).first(withNdt ? kSupported.size() : kCoreOwn);
}
