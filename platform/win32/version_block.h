// How a module carries its version resource: it defines, once, the C symbol
// tarnet_version_block with TARNET_VERSION_BLOCK, which GetFileVersionInfo
// reads (version_resource.h). A module without it has no version resource.
//
//   TARNET_VERSION_BLOCK = win32::makeVersionBlock(
//       {1, 2, 90, 0}, {1, 2, 90, 0}, win32::VFT_DLL, 0x0407, 1252,
//       {{"FileVersion", "1, 2, 90, 0"}, {"ProductVersion", "1, 2, 90, 0"}});
//
// The block is plain bytes in the module's read-only data (fixed arrays, no
// pointers); a name or text that does not fit, or too many strings, stops
// the build.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "platform/win32/types.h"

namespace win32 {

inline constexpr DWORD kVersionBlockMagic = 0x31425654;  // "TVB1"
inline constexpr size_t kVersionNameBytes = 32;
inline constexpr size_t kVersionValueBytes = 96;
inline constexpr size_t kVersionStrings = 12;

inline constexpr DWORD VFT_UNKNOWN = 0;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;
inline constexpr DWORD VFT_DRV = 3;
inline constexpr DWORD VFT_VXD = 5;

struct VersionBlockString {
    char name[kVersionNameBytes];    // zero-terminated; empty: unused
    char value[kVersionValueBytes];  // zero-terminated
};
static_assert(sizeof(VersionBlockString) == 128);

struct VersionBlock {
    DWORD magic;
    WORD fileVersion[4];  // 1, 2, 90, 0 for "1.2.90.0"
    WORD productVersion[4];
    DWORD fileType;  // VFT_APP, VFT_DLL ...
    WORD language;   // 0x0407 German
    WORD codepage;   // 1252
    VersionBlockString strings[kVersionStrings];
};
static_assert(sizeof(VersionBlock) == 28 + 128 * kVersionStrings);

// Not constexpr on purpose: reaching one while building a block at compile
// time stops the build.
inline void versionBlockTextTooLong() {}
inline void versionBlockTooManyStrings() {}

namespace detail {
template <size_t N>
constexpr void copyVersionText(char (&to)[N], const char* from) {
    size_t i = 0;
    for (; from[i]; ++i) {
        if (i + 1 >= N) versionBlockTextTooLong();
        to[i] = from[i];
    }
    for (; i < N; ++i) to[i] = '\0';
}
}  // namespace detail

constexpr VersionBlock makeVersionBlock(
    std::array<WORD, 4> fileVersion, std::array<WORD, 4> productVersion, DWORD fileType,
    WORD language, WORD codepage,
    std::initializer_list<std::pair<const char*, const char*>> strings) {
    VersionBlock b{};
    b.magic = kVersionBlockMagic;
    for (size_t i = 0; i < 4; ++i) {
        b.fileVersion[i] = fileVersion[i];
        b.productVersion[i] = productVersion[i];
    }
    b.fileType = fileType;
    b.language = language;
    b.codepage = codepage;
    if (strings.size() > kVersionStrings) versionBlockTooManyStrings();
    size_t i = 0;
    for (const auto& [name, value] : strings) {
        detail::copyVersionText(b.strings[i].name, name);
        detail::copyVersionText(b.strings[i].value, value);
        ++i;
    }
    return b;
}

}  // namespace win32

#define TARNET_VERSION_BLOCK                         \
    extern "C" __attribute__((visibility("default"), \
                              used)) constinit const ::win32::VersionBlock tarnet_version_block
