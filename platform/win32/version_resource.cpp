/*
 * Reads the version block a module exports and serves it through the Win32 version calls.
 * GetFileVersionInfoSize and GetFileVersionInfo each load the module afresh through loadBlock,
 * copy the block out and close the module. GetFileVersionInfo then writes a flat, self-describing
 * copy into the caller's buffer: head, fixed structure, strings. VerQueryValue works on that
 * buffer alone and returns pointers into it, so they last only as long as the buffer does.
 */
#include "platform/win32/version_resource.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "platform/win32/ansi_case.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/paths.h"
#include "platform/win32/shared_objects.h"
#include "platform/win32/version_block.h"

namespace win32 {

namespace {

// The information handed to the caller, in the caller's (4-aligned) buffer,
// little-endian as the machine is:
//   0  DWORD magic        8  WORD language, WORD codepage (the translation)
//   4  DWORD total bytes  12 DWORD count of strings
//   16 VS_FIXEDFILEINFO   68 the strings, each name\0value\0
constexpr DWORD kInfoMagic = 0x31495654;  // "TVI1"
constexpr size_t kTranslationAt = 8;
constexpr size_t kCountAt = 12;
static_assert(kTranslationAt + 4 == kCountAt && kCountAt + 4 == 16, "the head is read in order");
constexpr size_t kFixedAt = 16;
// 16 + 52 = 68, the smallest total that VerQueryValue accepts.
constexpr size_t kStringsAt = kFixedAt + sizeof(VS_FIXEDFILEINFO);

struct Loaded {
    LONG error = 0;
    VersionBlock block{};
};

// Turns each way of failing into its own error code: a bad path, a missing file, something the
// loader refuses, and a module without a valid block. A block is returned only with error 0.
Loaded loadBlock(const char* path) {
    if (!path) return {ERROR_INVALID_PARAMETER};
    const PathResult r = mapPath(path);
    if (r.error) return {r.error};
    if (!r.path.exists) return {ERROR_FILE_NOT_FOUND};
    if (r.path.directory) return {ERROR_RESOURCE_DATA_NOT_FOUND};
    std::string error;
    void* object = openSharedObject(r.path.host, true, error);
    if (!object) return {ERROR_RESOURCE_DATA_NOT_FOUND};
    Loaded out;
    // ownSymbol keeps a module from reporting the block of a library it links to. Without a symbol
    // the block stays zeroed and fails the magic check below.
    if (const void* symbol = ownSymbol(object, "tarnet_version_block"))
        std::memcpy(&out.block, symbol, sizeof out.block);
    // The symbol lies in the module's mapped memory, so the copy has to be made before this.
    closeSharedObject(object);
    if (out.block.magic != kVersionBlockMagic) return {ERROR_RESOURCE_TYPE_NOT_FOUND};
    return out;
}

// Stops at the first zero or at the end of the field, so an unterminated field is not read past
// its size.
std::string_view textOf(const char* field, size_t size) {
    return std::string_view(field, strnlen(field, size));
}

// The views point into b, which must outlive the result. Entries with an empty name count as
// unused and are dropped, and infoSize and GetFileVersionInfo both rely on this list, so size and
// contents agree.
std::vector<std::pair<std::string_view, std::string_view>> stringsOf(const VersionBlock& b) {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (const auto& s : b.strings) {
        const auto name = textOf(s.name, sizeof s.name);
        if (!name.empty()) out.emplace_back(name, textOf(s.value, sizeof s.value));
    }
    return out;
}

size_t infoSize(const VersionBlock& b) {
    size_t n = kStringsAt;
    // The 2 is for the terminating zeros. A single string "FileVersion" with "1, 2, 90, 0" takes
    // 11 + 11 + 2 = 24 bytes, 92 in all.
    for (const auto& [name, value] : stringsOf(b)) n += name.size() + value.size() + 2;
    return n;
}

// Packs the first two parts, high word first: 1, 2, 90, 0 gives 0x00010002 here and 0x005A0000
// from versionLs. Widening to DWORD before the shift keeps a part of 0x8000 or more out of the
// sign bit of an int.
DWORD versionMs(const WORD (&v)[4]) {
    return (DWORD{v[0]} << 16) | v[1];
}
DWORD versionLs(const WORD (&v)[4]) {
    return (DWORD{v[2]} << 16) | v[3];
}

// Splits at backslashes and drops empty pieces, so leading, doubled and trailing ones make no
// difference. "\StringFileInfo\040704E4\FileVersion" gives three pieces and "\" gives none.
std::vector<std::string_view> splitKey(std::string_view key) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < key.size()) {
        while (i < key.size() && key[i] == '\\') ++i;
        size_t j = i;
        while (j < key.size() && key[j] != '\\') ++j;
        if (j > i) out.push_back(key.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

DWORD GetFileVersionInfoSize(const char* path, DWORD* handle) {
    if (handle) *handle = 0;
    const Loaded l = loadBlock(path);
    if (l.error) {
        SetLastError(static_cast<DWORD>(l.error));
        return 0;
    }
    return static_cast<DWORD>(infoSize(l.block));
}

BOOL GetFileVersionInfo(const char* path, DWORD, DWORD length, void* data) {
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Loaded l = loadBlock(path);
    if (l.error) {
        SetLastError(static_cast<DWORD>(l.error));
        return FALSE;
    }
    const VersionBlock& b = l.block;
    const size_t total = infoSize(b);
    if (length < total) {
        // With zero in the place of the magic, VerQueryValue rejects the buffer.
        bytes::store32(std::span<uint8_t>(static_cast<BYTE*>(data), length), 0, 0);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* out = static_cast<BYTE*>(data);
    const auto strings = stringsOf(b);
    // Spans the total and not length, so bytes of a larger buffer beyond the information stay
    // untouched. The writes must follow the layout order that VerQueryValue reads.
    bytes::Writer w(std::span<uint8_t>(out, total));
    w.u32(kInfoMagic);
    w.u32(static_cast<uint32_t>(total));
    w.u16(b.language);
    w.u16(b.codepage);
    w.u32(static_cast<uint32_t>(strings.size()));
    w.zeros(sizeof(VS_FIXEDFILEINFO));  // the structure itself goes in below
    for (const auto& [name, value] : strings) {
        w.text(name);
        w.u8(0);
        w.text(value);
        w.u8(0);
    }
    // Fields not set below, such as the file date and the subtype, stay zero.
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    fixed.dwFileVersionMS = versionMs(b.fileVersion);
    fixed.dwFileVersionLS = versionLs(b.fileVersion);
    fixed.dwProductVersionMS = versionMs(b.productVersion);
    fixed.dwProductVersionLS = versionLs(b.productVersion);
    fixed.dwFileFlagsMask = 0x3F;
    fixed.dwFileOS = VOS__WINDOWS32;
    fixed.dwFileType = b.fileType;
    // Callers read it through the pointer VerQueryValue gives, as on Windows.
    new (out + kFixedAt) VS_FIXEDFILEINFO(fixed);
    return TRUE;
}

BOOL VerQueryValue(const void* data, const char* subBlock, void** buffer, UINT* length) {
    // Cleared before any check, so every FALSE leaves a null pointer and length 0 in whichever
    // outputs were given.
    if (length) *length = 0;
    if (buffer) *buffer = nullptr;
    if (!data || !subBlock || !buffer || !length) return FALSE;
    auto* info = static_cast<const BYTE*>(data);
    bytes::Reader head(std::span<const uint8_t>(info, kStringsAt));
    const uint32_t magic = head.u32();
    const size_t total = head.u32();
    const WORD language = head.u16();
    const WORD codepage = head.u16();
    const uint32_t count = head.u32();
    // The lower bound on total also keeps the later seek to the strings inside the span.
    if (!head.ok() || magic != kInfoMagic || total < kStringsAt) return FALSE;
    auto answer = [&](const void* p, size_t n) {
        *buffer = const_cast<void*>(p);
        *length = static_cast<UINT>(n);
        return TRUE;
    };
    const auto key = splitKey(subBlock);
    // No pieces means the root block was asked for.
    if (key.empty()) return answer(info + kFixedAt, sizeof(VS_FIXEDFILEINFO));
    if (key.size() == 2 && equalsIgnoreCaseAnsi(key[0], "VarFileInfo") &&
        equalsIgnoreCaseAnsi(key[1], "Translation"))
        return answer(info + kTranslationAt, 4);
    if (key.size() != 3 || !equalsIgnoreCaseAnsi(key[0], "StringFileInfo")) return FALSE;
    // Eight hex digits and the zero: language 0x0407 with codepage 1252 gives "040704E4". Only the
    // block's own pair is accepted.
    char table[9];
    std::snprintf(table, sizeof table, "%04X%04X", language, codepage);
    if (!equalsIgnoreCaseAnsi(key[1], table)) return FALSE;
    // Walk the strings within the bytes the information says it has.
    bytes::Reader r(std::span<const uint8_t>(info, total));
    r.seek(kStringsAt);
    // Takes the bytes up to and including the next zero and returns them without it; nothing when
    // no zero is left before the end.
    auto zeroTerminated = [&r]() -> std::optional<std::string_view> {
        const auto rest = r.rest();
        if (rest.empty()) return std::nullopt;
        const auto* end = static_cast<const uint8_t*>(std::memchr(rest.data(), 0, rest.size()));
        if (!end) return std::nullopt;
        const auto text = r.take(static_cast<size_t>(end - rest.data()) + 1);
        return std::string_view(reinterpret_cast<const char*>(text.data()), text.size() - 1);
    };
    for (uint32_t i = 0; i < count; ++i) {
        const auto name = zeroTerminated();
        const auto value = name ? zeroTerminated() : std::nullopt;
        // A missing name leaves value empty too, so this one test catches a count larger than the
        // strings present.
        if (!value) return FALSE;
        // The first matching name wins. The zero follows the value in the buffer, so the length
        // includes it: "1, 2, 90, 0" gives 12.
        if (equalsIgnoreCaseAnsi(*name, key[2])) return answer(value->data(), value->size() + 1);
    }
    return FALSE;
}

}  // namespace win32
