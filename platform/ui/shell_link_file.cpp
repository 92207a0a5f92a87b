/*
 * Converts between ShellLinkData and the bytes of a link file. Encoding first derives the flags
 * from which fields are filled, then writes the header and only the parts those flags announce;
 * decoding reads the flags and follows the same order from front to back. Nothing in the file
 * marks where a part begins except the lengths before it, so writer and reader must keep the same
 * sequence. Reads go through a bytes::Reader whose failure state is tested before a link is
 * returned.
 */
#include "platform/ui/shell_link_file.h"

#include <algorithm>
#include <array>

#include "base/bytes.h"
#include "platform/ui/codepage.h"

namespace ui {

namespace {

// 00021401-0000-0000-C000-000000000046, as its bytes lie in the file.
constexpr std::array<uint8_t, 16> kLinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// The encoder sets only the bits for link information, name, working directory and arguments. The
// others are needed for reading, to step over parts it does not keep and to choose the string
// width.
constexpr uint32_t kHasLinkTargetIdList = 0x01;
constexpr uint32_t kHasLinkInfo = 0x02;
constexpr uint32_t kHasName = 0x04;
constexpr uint32_t kHasRelativePath = 0x08;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
constexpr uint32_t kIsUnicode = 0x80;

constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
// Seven 32-bit words, 7 * 4 = 28 bytes: total size, header size, flags and four offsets.
// encodeShellLink writes them in that order.
constexpr uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr uint32_t kVolumeIdSize = 0x11;  // four words and an empty label
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kFileAttributeArchive = 0x20;
// Also keeps the length within the 16-bit count written before each string.
constexpr size_t kMaxString = 32767;
constexpr size_t kMaxPath = 259;

// The count is the only mark of the string's end, no terminator follows, so it has to be the
// length after cutting.
void countedString(bytes::Builder& b, const std::string& s) {
    const size_t n = std::min(s.size(), kMaxString);
    b.u16(static_cast<uint16_t>(n));
    b.text(std::string_view(s).substr(0, n));
}

// Stops at a zero byte or at the end of the area, whichever comes first, so an unterminated string
// cannot lead past the data.
std::string readZeroTerminated(std::span<const uint8_t> area, size_t at) {
    std::string out;
    if (at >= area.size()) return out;
    for (size_t i = at; i < area.size() && area[i]; ++i) out += static_cast<char>(area[i]);
    return out;
}

// The count is in characters, not bytes: a count of 5 takes 5 bytes as ANSI but 10 as Unicode.
// Nothing is returned when the bytes run out.
std::optional<std::string> readCounted(bytes::Reader& r, bool unicode) {
    const uint16_t count = r.u16();
    std::string out;
    if (!unicode) {
        const auto text = r.take(count);
        out.assign(text.begin(), text.end());
    } else {
        bytes::Reader chars = r.sub(size_t{count} * 2);
        for (uint16_t i = 0; i < count && chars.ok(); ++i)
            out += unicodeToAnsi(static_cast<char16_t>(chars.u16())).value_or('?');
        // The characters come from a separate reader, so its failure is passed on to the main one
        // that is tested below.
        if (!chars.ok()) r.fail();
    }
    if (!r.ok()) return std::nullopt;
    return out;
}

}  // namespace

std::vector<uint8_t> encodeShellLink(const ShellLinkData& link) {
    // Cut before anything else, because the flag, the offsets and the written text must all agree
    // on the same length.
    const std::string target = link.target.substr(0, std::min(link.target.size(), kMaxPath));
    uint32_t flags = 0;
    if (!target.empty()) flags |= kHasLinkInfo;
    if (!link.description.empty()) flags |= kHasName;
    if (!link.workingDirectory.empty()) flags |= kHasWorkingDir;
    if (!link.arguments.empty()) flags |= kHasArguments;

    // The header fields up to the link information add up to 4+16+4+4+24+4+4+4+2+10 = 76 bytes,
    // the size stated in its first word.
    bytes::Builder b;
    b.u32(kShellLinkHeaderSize);
    b.put(kLinkClsid);
    b.u32(flags);
    b.u32(kFileAttributeArchive);
    b.zeros(24);  // creation, access and write times: not known for a new link
    b.u32(0);     // file size
    b.u32(0);     // icon index
    b.u32(link.showCommand);
    b.u16(0);  // hot key
    b.zeros(10);

    if (flags & kHasLinkInfo) {
        // Offsets count from the first word of this block. For an 8-byte target such as "C:\a.exe"
        // the volume lies at 28, the path at 28 + 17 = 45, the suffix at 45 + 8 + 1 = 54, and the
        // whole block is 55 bytes.
        const uint32_t volumeOffset = kLinkInfoHeaderSize;
        const uint32_t baseOffset = volumeOffset + kVolumeIdSize;
        const uint32_t suffixOffset = baseOffset + static_cast<uint32_t>(target.size()) + 1;
        b.u32(suffixOffset + 1);  // the whole link information
        b.u32(kLinkInfoHeaderSize);
        b.u32(kVolumeIdAndLocalBasePath);
        b.u32(volumeOffset);
        b.u32(baseOffset);
        b.u32(0);  // no network location
        b.u32(suffixOffset);
        b.u32(kVolumeIdSize);
        b.u32(kDriveFixed);
        b.u32(0);     // serial number
        b.u32(0x10);  // label offset: the empty label just after
        b.u8(0);
        b.text(target);
        b.u8(0);
        b.u8(0);  // empty common path suffix
    }
    if (flags & kHasName) countedString(b, link.description);
    if (flags & kHasWorkingDir) countedString(b, link.workingDirectory);
    if (flags & kHasArguments) countedString(b, link.arguments);
    b.u32(0);  // terminal block
    return b.take();
}

std::optional<ShellLinkData> decodeShellLink(std::span<const uint8_t> data) {
    bytes::Reader r(data);
    if (r.u32() != kShellLinkHeaderSize) return std::nullopt;
    std::array<uint8_t, 16> clsid{};
    r.copy(clsid);
    if (!r.ok() || clsid != kLinkClsid) return std::nullopt;
    const uint32_t flags = r.u32();
    // Attributes, the three times, file size and icon index, none of which ShellLinkData holds.
    r.skip(4 + 24 + 4 + 4);
    ShellLinkData link;
    link.showCommand = r.u32();
    // The hot key's 2 bytes and the 10 after it end the header.
    r.skip(12);
    // The item list starts with its own 16-bit length, which does not count those two bytes.
    if (flags & kHasLinkTargetIdList) r.skip(r.u16());
    if (flags & kHasLinkInfo) {
        const uint32_t size = r.u32();
        // The size includes its own four bytes, so a smaller value would wrap in the subtraction
        // below.
        if (size < 4) return std::nullopt;
        bytes::Reader info = r.sub(size - 4);
        if (!r.ok()) return std::nullopt;
        // Offsets count from the start of the link information.
        std::vector<uint8_t> area(4, 0);
        // The four zero bytes stand in for the size word already read. With them in place the
        // stored offsets index the area directly, and the header's words are found at 4, 8, 16 and
        // 24.
        const auto rest = info.rest();
        area.insert(area.end(), rest.begin(), rest.end());
        uint32_t header = 0, infoFlags = 0, baseOffset = 0, suffixOffset = 0;
        if (!bytes::load32(area, 4, header) || !bytes::load32(area, 8, infoFlags) ||
            !bytes::load32(area, 16, baseOffset) || !bytes::load32(area, 24, suffixOffset))
            return std::nullopt;
        // Without a local path the target stays empty and the rest of the link is still read.
        if (infoFlags & kVolumeIdAndLocalBasePath) {
            if (baseOffset >= area.size() || suffixOffset >= area.size()) return std::nullopt;
            link.target =
                readZeroTerminated(area, baseOffset) + readZeroTerminated(area, suffixOffset);
        }
    }
    const bool unicode = (flags & kIsUnicode) != 0;
    // The strings follow one another in this order. The relative path and icon location are read
    // although they are not kept, as the next string can only be found by passing over them.
    for (uint32_t field :
         {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation}) {
        if (!(flags & field)) continue;
        auto text = readCounted(r, unicode);
        if (!text) return std::nullopt;
        if (field == kHasName) link.description = std::move(*text);
        if (field == kHasWorkingDir) link.workingDirectory = std::move(*text);
        if (field == kHasArguments) link.arguments = std::move(*text);
    }
    // Catches a file cut short in the header or item list when no string was there to reveal it.
    if (!r.ok()) return std::nullopt;
    return link;
}

}  // namespace ui
