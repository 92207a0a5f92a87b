#include "platform/win32/version_resource.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/ansi_case.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/paths.h"
#include "platform/win32/shared_objects.h"
#include "platform/win32/version_block.h"

namespace win32 {

namespace {

// The information handed to the caller, in the caller's (4-aligned) buffer:
//   0  DWORD magic        8  WORD language, WORD codepage (the translation)
//   4  DWORD total bytes  12 DWORD count of strings
//   16 VS_FIXEDFILEINFO   68 the strings, each name\0value\0
constexpr DWORD kInfoMagic = 0x31495654;  // "TVI1"
constexpr size_t kTranslationAt = 8;
constexpr size_t kCountAt = 12;
constexpr size_t kFixedAt = 16;
constexpr size_t kStringsAt = kFixedAt + sizeof(VS_FIXEDFILEINFO);

struct Loaded {
    LONG error = 0;
    VersionBlock block{};
};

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
    if (const void* symbol = ownSymbol(object, "tarnet_version_block"))
        std::memcpy(&out.block, symbol, sizeof out.block);
    closeSharedObject(object);
    if (out.block.magic != kVersionBlockMagic) return {ERROR_RESOURCE_TYPE_NOT_FOUND};
    return out;
}

std::string_view textOf(const char* field, size_t size) {
    return std::string_view(field, strnlen(field, size));
}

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
    for (const auto& [name, value] : stringsOf(b)) n += name.size() + value.size() + 2;
    return n;
}

void putDword(BYTE* at, DWORD v) { std::memcpy(at, &v, sizeof v); }
void putWord(BYTE* at, WORD v) { std::memcpy(at, &v, sizeof v); }
DWORD getDword(const BYTE* at) {
    DWORD v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

DWORD versionMs(const WORD (&v)[4]) { return (DWORD{v[0]} << 16) | v[1]; }
DWORD versionLs(const WORD (&v)[4]) { return (DWORD{v[2]} << 16) | v[3]; }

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
        if (length >= sizeof(DWORD)) putDword(static_cast<BYTE*>(data), 0);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* out = static_cast<BYTE*>(data);
    const auto strings = stringsOf(b);
    putDword(out, kInfoMagic);
    putDword(out + 4, static_cast<DWORD>(total));
    putWord(out + kTranslationAt, b.language);
    putWord(out + kTranslationAt + 2, b.codepage);
    putDword(out + kCountAt, static_cast<DWORD>(strings.size()));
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
    new (out + kFixedAt) VS_FIXEDFILEINFO(fixed);
    size_t at = kStringsAt;
    for (const auto& [name, value] : strings) {
        std::memcpy(out + at, name.data(), name.size());
        out[at + name.size()] = 0;
        at += name.size() + 1;
        std::memcpy(out + at, value.data(), value.size());
        out[at + value.size()] = 0;
        at += value.size() + 1;
    }
    return TRUE;
}

BOOL VerQueryValue(const void* data, const char* subBlock, void** buffer, UINT* length) {
    if (length) *length = 0;
    if (buffer) *buffer = nullptr;
    if (!data || !subBlock || !buffer || !length) return FALSE;
    auto* info = static_cast<const BYTE*>(data);
    if (getDword(info) != kInfoMagic) return FALSE;
    const size_t total = getDword(info + 4);
    if (total < kStringsAt) return FALSE;
    auto answer = [&](const void* p, size_t n) {
        *buffer = const_cast<void*>(p);
        *length = static_cast<UINT>(n);
        return TRUE;
    };
    const auto key = splitKey(subBlock);
    if (key.empty()) return answer(info + kFixedAt, sizeof(VS_FIXEDFILEINFO));
    if (key.size() == 2 && equalsIgnoreCaseAnsi(key[0], "VarFileInfo") &&
        equalsIgnoreCaseAnsi(key[1], "Translation"))
        return answer(info + kTranslationAt, 4);
    if (key.size() != 3 || !equalsIgnoreCaseAnsi(key[0], "StringFileInfo")) return FALSE;
    WORD language, codepage;
    std::memcpy(&language, info + kTranslationAt, 2);
    std::memcpy(&codepage, info + kTranslationAt + 2, 2);
    char table[9];
    std::snprintf(table, sizeof table, "%04X%04X", language, codepage);
    if (!equalsIgnoreCaseAnsi(key[1], table)) return FALSE;
    // Walk the strings within the bytes the information says it has.
    const auto* end = info + total;
    const auto* p = info + kStringsAt;
    const DWORD count = getDword(info + kCountAt);
    for (DWORD i = 0; i < count && p < end; ++i) {
        const auto* nameEnd = static_cast<const BYTE*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        if (!nameEnd) return FALSE;
        const auto* value = nameEnd + 1;
        if (value >= end) return FALSE;
        const auto* valueEnd = static_cast<const BYTE*>(std::memchr(value, 0, static_cast<size_t>(end - value)));
        if (!valueEnd) return FALSE;
        const std::string_view name(reinterpret_cast<const char*>(p), static_cast<size_t>(nameEnd - p));
        if (equalsIgnoreCaseAnsi(name, key[2]))
            return answer(value, static_cast<size_t>(valueEnd - value) + 1);
        p = valueEnd + 1;
    }
    return FALSE;
}

}  // namespace win32
