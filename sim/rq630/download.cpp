/*
 * Collects a firmware image in paged memory and decides whether it may start. A start record
 * clears the memory, an address record places the cursor, and each data record writes there and
 * moves it on; the state enforces that order. The final check reads the image's directory back
 * from the same memory, so the directory has to be downloaded like any segment. Only an image that
 * passes every check is kept as the started one, and a refusal leaves its reason in the error
 * text.
 */
#include "sim/rq630/download.h"

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "firmware/crc16.h"
#include "firmware/images.h"

namespace sim::rq630 {

namespace {

// The low word comes first: {0x2000, 0x0001} is 0x00012000. Callers check that there are two
// words.
uint32_t dword(std::span<const uint16_t> d) {
    return static_cast<uint32_t>(d[0]) | static_cast<uint32_t>(d[1]) << 16;
}

// Records {L, code, data} back to back in words, ended by code 0 or the end.
std::optional<std::vector<uint8_t>> findRecord(uint16_t code, std::span<const uint16_t> words) {
    size_t at = 0;
    while (at + 1 < words.size()) {
        const size_t len = words[at];
        // The length counts the code and the data but not itself, so a record takes len + 1 words:
        // {3, code, a, b} is four words with four data bytes. A record running past the end stops
        // the search as an end mark does.
        if (len == 0 || words[at + 1] == 0 || at + 1 + len > words.size()) break;
        if (words[at + 1] == code) {
            std::vector<uint8_t> out;
            for (size_t i = 0; i + 1 < len; ++i) {
                out.push_back(static_cast<uint8_t>(words[at + 2 + i]));
                out.push_back(static_cast<uint8_t>(words[at + 2 + i] >> 8));
            }
            return out;
        }
        at += len + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> productionValue(uint16_t code,
                                                    std::span<const uint16_t> productionData,
                                                    std::span<const uint16_t> defaults) {
    // The twin has the next code, 0x0111 for 0x0110, and is looked for in the production data
    // only, never in the defaults.
    if (code == 0x0110 || code == 0x0120)
        if (auto twin = findRecord(static_cast<uint16_t>(code + 1), productionData)) return twin;
    if (auto r = findRecord(code, productionData)) return r;
    return findRecord(code, defaults);
}

bool DownloadReceiver::put(uint16_t type, std::span<const uint16_t> data, Violations& v) {
    switch (type) {
        // Accepted in any state, so a host can begin again after a failure. A wrong length leaves
        // the switch before anything is cleared and is counted at the end.
        case RID_DL_START:
            if (data.size() != 2) break;
            memory_.clear();
            started_.reset();
            start_ = dword(data);
            state_ = State::Started;
            return true;
        case RID_DL_ADDRESS:
            if (data.size() != 2) break;
            // After the first address more may follow, one for each segment; data is refused until
            // there has been one.
            if (state_ == State::Idle) {
                v.add(Violation::DownloadOutOfOrder);
                return false;
            }
            cursor_ = dword(data);
            state_ = State::Segment;
            return true;
        case RID_DL_DATA: {
            if (state_ != State::Segment) {
                v.add(Violation::DownloadOutOfOrder);
                return false;
            }
            std::vector<uint8_t> chunk;
            for (uint16_t w : data) {
                chunk.push_back(static_cast<uint8_t>(w));
                chunk.push_back(static_cast<uint8_t>(w >> 8));
            }
            if (chunk.empty() || !write(cursor_, chunk)) {
                v.add(Violation::DownloadBadChunk);
                // Idle makes later addresses, chunks and the final check fail until a new start
                // record, so a partly written chunk can never be accepted.
                state_ = State::Idle;  // the rest of this image cannot be trusted
                return false;
            }
            // Chunks of a segment follow one another without a new address record.
            cursor_ += static_cast<uint32_t>(chunk.size());
            return true;
        }
        default:
            break;
    }
    v.add(Violation::PutWrongLength);
    return false;
}

bool DownloadReceiver::write(uint32_t address, std::span<const uint8_t> bytes) {
    // Summed in 64 bits, because a 32-bit sum could wrap and put the end of a chunk at low
    // addresses.
    if (uint64_t{address} + bytes.size() > 0xFFFFFFFFull) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint32_t a = address + static_cast<uint32_t>(i);
        // Pages are made on first use, so segments may lie far apart: address 0x1234 is byte 0x34
        // of page 0x12. The limit is on pages touched, not on the address.
        auto it = memory_.find(a / kPage);
        if (it == memory_.end()) {
            if (memory_.size() >= kMaxPages) return false;
            it = memory_.emplace(a / kPage, Page{}).first;
        }
        it->second.bytes[a % kPage] = bytes[i];
        it->second.written[a % kPage] = true;
    }
    return true;
}

bool DownloadReceiver::read(uint32_t address, size_t n, std::vector<uint8_t>& out) const {
    out.clear();
    if (uint64_t{address} + n > 0xFFFFFFFFull) return false;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t a = address + static_cast<uint32_t>(i);
        auto it = memory_.find(a / kPage);
        // A byte that was never written fails the read instead of passing as zero; this is how
        // gaps in a segment are found.
        if (it == memory_.end() || !it->second.written[a % kPage]) return false;
        out.push_back(it->second.bytes[a % kPage]);
    }
    return true;
}

bool DownloadReceiver::reject(std::string why) {
    error_ = std::move(why);
    return false;
}

DownloadReceiver::Outcome DownloadReceiver::finish(std::span<const uint16_t> productionData,
                                                   std::span<const uint16_t> defaults,
                                                   Violations& v) {
    // Without at least one address record there is nothing to judge; the call is counted and an
    // earlier error text stays.
    if (state_ != State::Segment) {
        v.add(Violation::DownloadOutOfOrder);
        state_ = State::Idle;
        return Outcome::Ignored;
    }
    state_ = State::Idle;
    error_.clear();
    auto check = [&]() -> bool {
        std::vector<uint8_t> head;
        // All 256 bytes must have been written, even if the directory itself is shorter.
        if (!read(start_, 256, head)) return reject("no image directory at the start address");
        bytes::Reader r(head);
        if (r.u32() != fw::kDirectoryMagic) return reject("bad directory magic");
        StartedImage img;
        img.kind = r.u16();
        // The values are not compared, but reading them moves the reader on to the segment count.
        // Braces guarantee the reads run left to right.
        const uint16_t ident[4] = {r.u16(), r.u16(), r.u16(), r.u16()};
        const uint16_t segments = r.u16();
        if (segments == 0 || segments > 8) return reject("bad segment count");
        for (uint16_t s = 0; s < segments; ++s) {
            const uint32_t load = r.u32();
            const uint16_t length = r.u16();
            const uint16_t crcFlag = r.u16();
            std::vector<uint8_t> seg;
            // The reader is tested first, so values from beyond the directory are not used. Two
            // bytes is the least length, as the CRC takes the last two.
            if (!r.ok() || length < 2 || !read(load, length, seg))
                return reject("segment not written whole");
            if (crcFlag) {
                // The CRC covers all but its own two bytes, 98 of a 100-byte segment, and is
                // stored low byte first.
                const uint16_t want = fw::crc16Arc({seg.data(), seg.size() - 2});
                if ((seg[length - 2] | seg[length - 1] << 8) != want)
                    return reject("segment CRC mismatch");
            }
        }
        const uint16_t plugs = r.u16();
        if (plugs > 32) return reject("bad plug count");
        for (uint16_t p = 0; p < plugs; ++p) {
            const uint16_t code = r.u16();
            const uint32_t address = r.u32();
            const uint16_t length = r.u16();
            auto want = productionValue(code, productionData, defaults);
            if (!r.ok()) return reject("directory cut short");
            if (!want) {
                // Codes from 0xFF00 up are optional: a missing value is passed over, but one that
                // exists must still match the image.
                if (code >= 0xFF00) continue;
                return reject("production value missing");
            }
            std::vector<uint8_t> got;
            if (want->size() != length || !read(address, length, got) || got != *want)
                return reject("production value not plugged");
        }
        const uint16_t records = r.u16();
        if (records > 8) return reject("bad record count");
        for (uint16_t i = 0; i < records; ++i) {
            const uint16_t len = r.u16();
            if (len == 0 || len > 63) return reject("bad image record");
            // The length word is kept in front, so the record has the same {length, type, data}
            // form as others, len + 1 words in all.
            std::vector<uint16_t> rec{len};
            for (uint16_t k = 0; k < len; ++k) rec.push_back(r.u16());
            img.records.push_back(std::move(rec));
        }
        if (!r.ok()) return reject("directory cut short");
        (void)ident;
        // Set only after the last check, so a refused image never shows up half filled.
        started_ = std::move(img);
        return true;
    };
    if (check()) return Outcome::Accepted;
    started_.reset();
    v.add(Violation::DownloadRejected);
    return Outcome::Rejected;
}

}  // namespace sim::rq630
