/*
 * Keeps two sets of access-point names, the user's and the reported ones, and answers a lookup
 * from the reported set first. An entry whose MAC is all zeros is a free slot. The user's entries
 * stay packed at the front: loading fills from the start, removing closes the gap and adding takes
 * the first free slot. Saving relies on this when it stops at the first free entry. It writes just
 * the user's set, and does nothing until a load has run.
 */
#include "monitor/stations/ap_name_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/fixed_text.h"
#include "base/hex_digits.h"
#include "platform/win32/crt_file.h"

namespace monitor {

namespace {

constexpr const char* kFileName = "\\aplist.txt";
constexpr size_t kLineBytes = 100;  // 99 characters and the zero

bool isFree(const ApNameEntry& e) {
    return std::all_of(e.mac.begin(), e.mac.end(), [](uint8_t b) { return b == 0; });
}

// "aabbccddeeff": exactly twelve hexadecimal digits, else nothing.
bool parseMac(std::string_view field, Mac& mac) {
    if (field.size() != 12) return false;
    for (size_t i = 0; i < 6; ++i) {
        const int hi = bytes::hexDigitValue(field[2 * i]),
                  lo = bytes::hexDigitValue(field[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        mac[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // All zeros would mark the slot as free, so such a line is refused like a malformed one.
    return std::any_of(mac.begin(), mac.end(), [](uint8_t b) { return b != 0; });
}

void parseIp(std::string_view field, std::array<uint8_t, 4>& ip) {
    // Fifteen characters hold the longest dotted address, and the copy gives sscanf the closing
    // zero a view may lack. With fewer than four numbers ip stays as it was.
    const std::string text(field.substr(0, 15));
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d) == 4)
        ip = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
              static_cast<uint8_t>(d)};
}

// What 1000 lines of 99 characters take: no more is read, so that a file
// without end, or without line ends, cannot hold the program.
constexpr size_t kMaxFileBytes = CApNameTable::kUser * kLineBytes;

// The next line, up to 99 characters of it: the rest of an overlong line is
// no line of its own. Each byte read counts against budget; false at the end
// of the file, or when the budget ends inside a line.
bool readLine(FILE* f, size_t& budget, std::string& line) {
    line.clear();
    int c = EOF;
    while (budget > 0 && (c = std::getc(f)) != EOF) {
        --budget;
        if (c == '\n') return true;
        if (line.size() < kLineBytes - 1) line.push_back(static_cast<char>(c));
    }
    // A last line without a line feed still counts. When the budget runs out inside a line, c
    // holds the last byte read and the cut line is dropped.
    return c == EOF && !line.empty();
}

}  // namespace

// Ends the name at its first zero or after 31 characters, which leaves room for a closing zero,
// and turns commas and control characters into blanks, since they would break up the file's lines
// and fields: the comma in "Lobby, Ost" becomes a second blank.
std::array<char, 32> storableName(std::string_view raw) {
    std::array<char, 32> out{};
    const size_t n = std::min(
        raw.find('\0') == std::string_view::npos ? raw.size() : raw.find('\0'), out.size() - 1);
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        out[i] = (c < 0x20 || c == 0x7F || c == ',') ? ' ' : static_cast<char>(c);
    }
    return out;
}

std::string CApNameTable::path() const {
    return folder_ + kFileName;
}

void CApNameTable::LoadNames() {
    for (ApNameEntry& e : user_) e = ApNameEntry{};
    loaded_ = true;
    FILE* f = win32::openCrtFile(path().c_str(), "r");
    if (!f) return;
    std::string line;
    size_t next = 0;
    size_t budget = kMaxFileBytes;
    while (next < kUser && readLine(f, budget, line)) {
        const std::string_view text(line.data(), strnlen(line.data(), line.size()));
        const size_t c1 = text.find(',');
        ApNameEntry e;
        // A line that does not parse uses up no slot, so the entries stay packed.
        if (c1 == std::string_view::npos || !parseMac(text.substr(0, c1), e.mac)) continue;
        std::string_view rest = text.substr(c1 + 1);
        const size_t c2 = rest.find(',');
        e.name = storableName(rest.substr(0, c2));
        if (c2 != std::string_view::npos) {
            std::string_view ip = rest.substr(c2 + 1);
            parseIp(ip.substr(0, ip.find(',')), e.ip);
        }
        user_[next++] = e;
    }
    std::fclose(f);
}

void CApNameTable::SaveNames() {
    if (!loaded_) return;
    FILE* f = win32::openCrtFile(path().c_str(), "w");
    if (!f) return;
    for (const ApNameEntry& e : user_) {
        if (isFree(e)) break;
        const Mac& m = e.mac;
        std::fprintf(f, "%02x%02x%02x%02x%02x%02x,%-32s,\n", m[0], m[1], m[2], m[3], m[4], m[5],
                     std::string(textOf(e.name)).c_str());
    }
    std::fclose(f);
}

std::string CApNameTable::Lookup(const Mac& mac, const std::string& defaultText) const {
    // An empty name would make the access point's table entry look free.
    auto named = [&](const ApNameEntry& e) { return !isFree(e) && e.mac == mac && e.name[0]; };
    for (const ApNameEntry& e : reported_)
        if (named(e)) return "*" + std::string(textOf(e.name));
    for (const ApNameEntry& e : user_)
        if (named(e)) return std::string(textOf(e.name));
    return defaultText;
}

void CApNameTable::RemoveUserName(const Mac& mac) {
    const auto gone = std::remove_if(user_.begin(), user_.end(), [&](const ApNameEntry& e) {
        return !isFree(e) && e.mac == mac;
    });
    // remove_if leaves old values behind the entries it moved up; they are overwritten to become
    // free slots, or Lookup could still find them.
    std::fill(gone, user_.end(), ApNameEntry{});
}

void CApNameTable::SetName(const Mac& mac, std::array<uint8_t, 4> ip, const std::string& name,
                           int reported) {
    std::vector<ApNameEntry>& part = reported ? reported_ : user_;
    const std::array<char, 32> stored = storableName(name);
    // A MAC already in the set gets the new name and keeps its stored IP address; the one passed
    // in is not used.
    for (ApNameEntry& e : part)
        if (!isFree(e) && e.mac == mac) {
            e.name = stored;
            return;
        }
    ApNameEntry probe;
    probe.mac = mac;
    if (isFree(probe)) return;
    // With no free slot left the new name is dropped without notice.
    for (ApNameEntry& e : part)
        if (isFree(e)) {
            e = {mac, ip, stored};
            return;
        }
}

void CApNameTable::SetUserName(const Mac& mac, const std::string& name) {
    // An empty name deletes the user's entry, so Lookup then gives a reported name or the default
    // text.
    if (name.empty())
        RemoveUserName(mac);
    else
        SetName(mac, {}, name, 0);
}

void CApNameTable::SetEntry(const ApNameEntry& entry, int reported) {
    SetName(entry.mac, entry.ip, std::string(textOf(entry.name)), reported);
}

}  // namespace monitor
