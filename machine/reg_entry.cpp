/*
 * Encodes registry values as typed byte strings in memory and decodes them again. The adders of
 * RegEntryList end in add, which appends to one vector, so entries keep the order of the calls and
 * a repeated key and name is held twice. entryText and entryNumber go the other way, and
 * entryNumber accepts both forms that number can produce.
 */
#include "machine/reg_entry.h"

#include "base/bytes.h"
#include "platform/win32/registry.h"

namespace machine {

namespace {

std::vector<uint8_t> zeroEnded(std::string_view s) {
    bytes::Builder b;
    b.text(s);
    b.u8(0);
    return b.take();
}

}  // namespace

void RegEntryList::add(std::string_view key, std::string_view name, win32::DWORD type,
                       std::vector<uint8_t> data) {
    entries_.push_back(RegEntry{std::string(key), std::string(name), type, std::move(data)});
}

void RegEntryList::text(std::string_view key, std::string_view name, std::string_view value) {
    add(key, name, win32::REG_SZ, zeroEnded(value));
}

void RegEntryList::expandText(std::string_view key, std::string_view name, std::string_view value) {
    add(key, name, win32::REG_EXPAND_SZ, zeroEnded(value));
}

void RegEntryList::multiText(std::string_view key, std::string_view name,
                             const std::vector<std::string>& values) {
    bytes::Builder b;
    for (const auto& v : values) {
        b.text(v);
        b.u8(0);
    }
    // This extra zero ends the list: "a" and "b" become a 0 b 0 0, and no values at all give one
    // zero byte.
    b.u8(0);
    add(key, name, win32::REG_MULTI_SZ, b.take());
}

void RegEntryList::dword(std::string_view key, std::string_view name, uint32_t value) {
    bytes::Builder b;
    b.u32(value);
    add(key, name, win32::REG_DWORD, b.take());
}

void RegEntryList::number(std::string_view key, std::string_view name, uint32_t value) {
    if (numbersAsText_)
        text(key, name, std::to_string(value));
    else
        dword(key, name, value);
}

std::string entryText(const RegEntry& e) {
    std::string s(e.data.begin(), e.data.end());
    // Data without a zero is kept whole; after multiText only the first string would come back.
    if (const auto z = s.find('\0'); z != std::string::npos) s.resize(z);
    return s;
}

bool entryNumber(const RegEntry& e, uint32_t& value) {
    if (e.type == win32::REG_DWORD) {
        return e.data.size() == 4 && bytes::load32(e.data, 0, value);
    }
    if (e.type != win32::REG_SZ) return false;
    const std::string s = entryText(e);
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum.
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    // Ten digits can still be too many: 4294967296 stops here, with value untouched.
    if (v > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace machine
