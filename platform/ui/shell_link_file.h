// The shell link file (".lnk") in its documented binary layout: a 76-byte
// header, the target as a local base path in the link information, and the
// description, working directory and arguments as counted strings.
//
// Rules the callers may rely on:
// - encodeShellLink writes ANSI strings (Windows-1252) and no item list, as
//   a link saved through IShellLinkA holds them. Each string keeps at most
//   32767 characters, the target at most 259 bytes.
// - decodeShellLink reads any link whose header is right: with or without
//   an item list, ANSI or Unicode strings (converted to 1252, '?' for what
//   it cannot hold), with extra data after. Every length and offset is
//   checked against the bytes there; a link that does not fit gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ui {

struct ShellLinkData {
    std::string target;  // full Windows path
    std::string description;
    std::string workingDirectory;
    std::string arguments;
    uint32_t showCommand = 1;  // SW_SHOWNORMAL

    bool operator==(const ShellLinkData&) const = default;
};

inline constexpr uint32_t kShellLinkHeaderSize = 0x4C;

std::vector<uint8_t> encodeShellLink(const ShellLinkData& link);
std::optional<ShellLinkData> decodeShellLink(std::span<const uint8_t> bytes);

}  // namespace ui
