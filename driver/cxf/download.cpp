// The download step by step: read, check the production data, pre-check,
// kind, compatibility, plug, send, map the result.
#include "driver/cxf/download.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>

#include "adapter/shared/record_types.h"
#include "base/words.h"
#include "driver/cxf/cxf.h"
#include "firmware/crc16.h"

namespace {

// Takes a firmware image, adapts a private copy to the adapter it is meant for, and sends it
// through record puts. One object carries the state of a download: the records read first feed the
// later checks, and the checked production data, with information records appended, supplies the
// values written into the segments. Nothing is sent until all checks and plugs have succeeded, so
// an early failure leaves the adapter's download records untouched. The steps rely on members set
// by earlier ones and must keep their order. An event shared by the whole driver serializes the
// callers.
sched::Event& downloadTurn() {
    // Starts signalled, so the first download passes at once; auto-reset lets each set() admit a
    // single waiter.
    static sched::Event turn(sched::Event::Kind::AutoReset, true);
    return turn;
}

// The production-data area: the value words of the 0x0800 answer. The
// information records are appended after its end record.
constexpr size_t kAreaWords = 1022;
constexpr size_t kMaxInfoRoom = 1024;
// Information plugs with a higher code are skipped both when appending and when plugging, so the
// cast of a code to a 16-bit record type loses nothing.
constexpr uint32_t kMaxInfoType = 0xFFF0;
// A production plug from this code up may lack its record; below it, a missing record fails the
// download.
constexpr uint32_t kFirstOptionalCode = 0xFF00;

struct RecordRead {
    uint16_t type;
    uint16_t length;  // words, the type word among them
};
// A failed read of any entry ends the download. Types that later steps look up through record()
// must be listed here.
constexpr std::array<RecordRead, 23> kReads{{
    {RID_PRODUCTION_DATA, 1023},
    {RID_MAX_LOAD_TIME, 2},
    {RID_PRI_SUP_RANGE, 6},
    {RID_WARNING, 3},
    {RID_DRV_IDENTITY, 5},
    {RID_PRI_IDENTITY, 5},
    {RID_NIC_IDENTITY, 5},
    {RID_STA_IDENTITY, 5},
    {RID_DRV_SUP_RANGE, 6},
    {RID_HSI_SUP_RANGE, 6},
    {RID_MFI_SUP_RANGE, 6},
    {RID_STA_SUP_RANGE, 6},
    {RID_CFI_SUP_RANGE, 6},
    {RID_DRV_ACT_RANGES_PRI, 63},
    {RID_DRV_ACT_RANGES_STA, 63},
    {RID_DRV_ACT_RANGES_HSI, 63},
    {RID_CFI_ACT_RANGES_PRI, 63},
    {RID_MFI_ACT_RANGES, 63},
    {RID_CFI_ACT_RANGES_STA, 63},
    {RID_OWN_MAC_ADDRESS, 4},
    {RID_DOWNLOAD, 4},
    {RID_NIC_SERIAL_NUMBER, 7},
    {RID_PHY_TYPE, 2},
}};

// Codes for which the image's own default record stands in.
constexpr std::array<uint16_t, 6> kDefaultedCodes{0x0005, 0x0108, 0x0109, 0x0150, 0x0160, 0x0161};

bool passesUp(uint16_t r) {
    return r == CXF_SUCCESS || r == CXF_ERR_NO_NIC ||
           (r >= CXF_ERR_DL_FIRST && r <= CXF_ERR_DL_LAST);
}
// Turns codes outside the download's range into 146, for instance a time-out (4) or a length error
// (8); 0, 5 and 128 to 159 stay.
uint16_t mapResult(uint16_t r) {
    return passesUp(r) ? r : CXF_ERR_DL_FAILED;
}

// The length counts the type word, so length 6 gives 5 value words; it must be at least 1 or the
// subtraction wraps.
LTV room(uint16_t type, size_t length) {
    return LTV{type, std::vector<uint16_t>(length - 1), true};
}

// A record {length, type, data} found by walking lengths in [from, to) of
// words; its words stay inside them.
std::optional<std::span<const uint16_t>> findRecord(std::span<const uint16_t> words, size_t from,
                                                    size_t to, uint32_t type) {
    to = std::min(to, words.size());
    for (size_t p = from; p + 1 < to;) {
        const size_t length = words[p];
        // The length word does not count itself: a record of length 5 takes 6 words. A zero
        // length, as in the end record {0, 0}, or one reaching past the limit ends the search.
        if (length == 0 || p + length + 1 > to) return std::nullopt;
        if (words[p + 1] == type) return words.subspan(p, length + 1);
        p += length + 1;
    }
    return std::nullopt;
}

std::array<uint16_t, 2> lowWordFirst(uint32_t v) {
    return {static_cast<uint16_t>(v), static_cast<uint16_t>(v >> 16)};
}

class Download {
  public:
    Download(IFB& ifb, const LTV& pri, const DownloadImage& image)
        : ifb_(ifb), pri_(pri), image_(image) {}

    // A nonzero step result returns at once, so RID_DL_END goes out only after every segment was
    // accepted.
    uint16_t run() {
        if (uint16_t r = readAdapter()) return r;
        if (!checkProductionData()) return CXF_ERR_DL_FAILED;
        if (uint16_t r = preCheck()) return r;
        if (uint16_t r = kind()) return r;
        if (!compatible()) return CXF_ERR_DL_FAILED;
        if (uint16_t r = appendInfoRecords()) return r;
        if (uint16_t r = plugProductionData()) return r;
        if (uint16_t r = plugInfoRecords()) return r;
        if (uint16_t r = put(RID_DL_START, lowWordFirst(image_.startAddress))) return r;
        for (ImageSegment& s : image_.segments)
            if (uint16_t r = sendSegment(s)) return r;
        return put(RID_DL_END, {});
    }

  private:
    uint16_t put(uint16_t type, std::span<const uint16_t> words) {
        return CXFPutInfo(ifb_, LTV{type, std::vector<uint16_t>(words.begin(), words.end()), true});
    }

    // An empty answer is no failure: the record is simply not there.
    uint16_t get(LTV& record) {
        // A missing record is thus stored without words, and the size checks in preCheck and
        // downloadRangesMatch reject it where it is needed.
        const uint16_t r = CXFGetInfo(ifb_, record);
        return r == CXF_ERR_LEN && record.words.empty() ? CXF_SUCCESS : r;
    }

    // A type that was never read yields a new empty record, not an error.
    const LTV& record(uint16_t type) { return records_[type]; }

    // Step 1.
    uint16_t readAdapter() {
        // This first read only settles the error code: a time-out here gives 145, while in the
        // loop below it would end as 146.
        LTV first = room(RID_PRODUCTION_DATA, kAreaWords + 1);
        if (const uint16_t r = CXFGetInfo(ifb_, first); !passesUp(r))
            return CXF_ERR_DL_PDA_READ;
        else if (r != CXF_SUCCESS)
            return r;
        for (const RecordRead& read : kReads) {
            LTV rec = room(read.type, read.length);
            if (const uint16_t r = get(rec)) return r;
            records_[read.type] = std::move(rec);
        }
        area_ = record(RID_PRODUCTION_DATA).words;
        // Fixes the size, zero-filled, so that later steps can index up to kAreaWords. An empty
        // answer reads as an end record of length 0 and fails the check.
        area_.resize(kAreaWords);
        return CXF_SUCCESS;
    }

    // Step 2: the end record {length >= 2, 0, CRC of everything before its CRC word}.
    bool checkProductionData() {
        for (size_t p = 0; p + 1 < kAreaWords;) {
            const size_t length = area_[p];
            if (area_[p + 1] == 0) {
                if (length < 2 || p + 2 >= kAreaWords) return false;
                // The CRC covers the end record's length and type words too. With {2, 0, CRC} at
                // word 40, words 0 to 41 are summed, word 42 is compared, and information records
                // start at 43.
                const std::vector<uint8_t> covered = bytes::bytesOf(std::span(area_).first(p + 2));
                if (fw::crc16Arc(covered) != area_[p + 2]) return false;
                endRecord_ = p;
                infoStart_ = p + length + 1;
                return true;
            }
            // Going on would take this record's type word for the next length.
            if (length == 0) return false;
            p += length + 1;
        }
        return false;
    }

    // Step 3.
    uint16_t preCheck() {
        if (!ifb_.present()) return CXF_ERR_NO_NIC;
        if (ifb_.f.status & IFB_STATUS_INCOMP_PRI) return CXF_ERR_DL_FAILED;
        if (!downloadRangesMatch(pri_, record(RID_PRI_SUP_RANGE))) return CXF_ERR_DL_FAILED;
        // A chunk size of 0 (or 1, rounded down to even) would never finish a
        // segment: refuse before anything is sent.
        const auto& dl = record(RID_DOWNLOAD).words;
        // An even chunk keeps the padding of odd bytes to a segment's last chunk: 2047 becomes
        // 2046. A record with fewer than 3 words counts as size 0.
        chunkBytes_ = dl.size() >= 3 ? static_cast<uint16_t>(dl[2] & ~1u) : 0;
        if (chunkBytes_ == 0) return CXF_ERR_DL_FAILED;
        return CXF_SUCCESS;
    }

    // Step 4.
    uint16_t kind() {
        const uint16_t t = image_.identity.type;
        return t == kImageKindStation || t == kImageKindAccessPoint ? CXF_SUCCESS
                                                                    : CXF_ERR_DL_IMAGE_KIND;
    }

    // Step 5.
    bool compatible() {
        // One matching slot of the type is enough, but both types are required; an image without a
        // slot for either is refused.
        auto slotMatches = [&](uint16_t slotType, uint16_t supplierType) {
            return std::any_of(
                image_.compatibility.begin(), image_.compatibility.end(), [&](const LTV& slot) {
                    return slot.type == slotType && downloadRangesMatch(slot, record(supplierType));
                });
        };
        return slotMatches(RID_MFI_ACT_RANGES, RID_MFI_SUP_RANGE) &&
               slotMatches(RID_CFI_ACT_RANGES_STA, RID_CFI_SUP_RANGE);
    }

    // Step 6a: the adapter's records that the information plugs name, after
    // the production data, then an end record {0, 0}.
    uint16_t appendInfoRecords() {
        size_t pos = infoStart_;
        for (const ImagePlug& plug : image_.infoPlugs) {
            if (plug.code > kMaxInfoType) continue;
            // Room up to the area's end, less the end record's two words.
            if (pos + 2 > kAreaWords || kAreaWords - pos - 2 < 3) return CXF_ERR_DL_FAILED;
            const size_t words = std::min(kAreaWords - pos - 2, kMaxInfoRoom);
            // One word less than the free room, for the length word. At position 1000, 20 words
            // are free: a full record has length 19, takes all 20, and leaves 1020 and 1021 for
            // the end record.
            LTV rec = room(static_cast<uint16_t>(plug.code), words - 1);
            if (const uint16_t r = get(rec)) return r;
            // An empty answer is stored as {1, type}, so the walk can still step over it.
            area_[pos] = rec.length();
            area_[pos + 1] = rec.type;
            std::copy(rec.words.begin(), rec.words.end(), area_.begin() + pos + 2);
            pos += rec.length() + 1u;
        }
        // Needed even without information plugs: the production end record's own length may put
        // infoStart_ beyond the area.
        if (pos + 2 > kAreaWords) return CXF_ERR_DL_FAILED;
        // The zero length stops findRecord before whatever the area held behind the appended
        // records.
        area_[pos] = 0;
        area_[pos + 1] = 0;
        return CXF_SUCCESS;
    }

    // A plug must lie wholly inside one segment.
    bool writeImage(uint32_t address, uint32_t plugLength, std::span<const uint8_t> data) {
        for (ImageSegment& s : image_.segments) {
            // Sums in 64 bits, so an address near the top of the 32-bit range cannot wrap. With a
            // segment of 0x100 bytes at 0x1000, a plug of 16 bytes at 0x10F0 fits and one of 17
            // does not.
            const uint64_t begin = s.loadAddress, end = begin + s.bytes.size();
            if (address < begin || uint64_t{address} + plugLength > end || data.size() > plugLength)
                continue;
            std::copy(data.begin(), data.end(), s.bytes.begin() + (address - begin));
            return true;
        }
        return false;
    }

    std::optional<std::span<const uint16_t>> productionRecord(uint32_t code) {
        // These two codes prefer the record with the next code, 0x0111 or 0x0121, and fall back to
        // their own. Searches stop at endRecord_, so appended information records are never taken
        // for production data.
        if (code == 0x0110 || code == 0x0120)
            if (auto r = findRecord(area_, 0, endRecord_, code + 1)) return r;
        if (auto r = findRecord(area_, 0, endRecord_, code)) return r;
        if (std::find(kDefaultedCodes.begin(), kDefaultedCodes.end(), code) !=
            kDefaultedCodes.end())
            return findRecord(image_.defaultRecords, 0, image_.defaultRecords.size(), code);
        return std::nullopt;
    }

    // Step 6b.
    uint16_t plugProductionData() {
        for (const ImagePlug& plug : image_.productionPlugs) {
            const auto rec = productionRecord(plug.code);
            if (!rec) {
                if (plug.code < kFirstOptionalCode) return CXF_ERR_DL_PDA_PLUG;
                continue;
            }
            // Drops the length and type words: a record of length 4 yields 3 words, which needs a
            // plug of exactly 6 bytes.
            const std::span<const uint16_t> data = rec->subspan(2);
            if (2 * data.size() != plug.length) return CXF_ERR_DL_PDA_PLUG;
            if (!writeImage(plug.address, plug.length, bytes::bytesOf(data)))
                return CXF_ERR_DL_PDA_PLUG;
        }
        return CXF_SUCCESS;
    }

    // Step 6c: every plug is tried; one that does not fit fails the step.
    uint16_t plugInfoRecords() {
        uint16_t result = CXF_SUCCESS;
        for (const ImagePlug& plug : image_.infoPlugs) {
            if (plug.code > kMaxInfoType) continue;
            const auto rec = findRecord(area_, infoStart_, kAreaWords, plug.code);
            if (!rec) continue;
            // Unlike production data, the length and type words are written too: a record of
            // length 5 needs 12 bytes. A shorter record leaves the rest of the plug's bytes as the
            // image had them.
            const std::vector<uint8_t> whole = bytes::bytesOf(*rec);
            if (whole.size() > plug.length || !writeImage(plug.address, plug.length, whole))
                result = CXF_ERR_DL_INFO_PLUG;
        }
        return result;
    }

    // Step 7.
    uint16_t sendSegment(ImageSegment& s) {
        std::vector<uint8_t>& b = s.bytes;
        if (s.crc) {
            if (b.size() < 2) return CXF_ERR_DL_FAILED;
            // Computed only now because the plugs have changed the bytes it covers; stored low
            // byte first.
            const uint16_t crc = fw::crc16Arc(std::span(b).first(b.size() - 2));
            b[b.size() - 2] = static_cast<uint8_t>(crc);
            b[b.size() - 1] = static_cast<uint8_t>(crc >> 8);
        }
        if (uint16_t r = put(RID_DL_ADDRESS, lowWordFirst(s.loadAddress))) return r;
        std::vector<uint16_t> words;
        for (size_t at = 0; at < b.size();) {
            // The chunks carry no address, so they must go in order. 5000 bytes at a chunk size of
            // 2048 go as 2048, 2048 and 904.
            const size_t n = std::min<size_t>(b.size() - at, chunkBytes_);
            // An odd last byte is padded to a whole word.
            words = bytes::wordsOf(std::span(b).subspan(at, n));
            if (uint16_t r = put(RID_DL_DATA, words)) return r;
            at += n;
        }
        return CXF_SUCCESS;
    }

    IFB& ifb_;
    // A reference to the caller's record, which must outlive this object.
    const LTV& pri_;
    DownloadImage image_;  // our own copy: plugs and CRCs go here
    std::map<uint16_t, LTV> records_;
    // Production data up to its end record, then the appended information records and {0, 0}.
    std::vector<uint16_t> area_;
    size_t endRecord_ = 0;
    size_t infoStart_ = 0;
    uint16_t chunkBytes_ = 0;
};

}  // namespace

DownloadMutexGuard::DownloadMutexGuard() {
    downloadTurn().wait();
}
DownloadMutexGuard::~DownloadMutexGuard() {
    downloadTurn().set();
}

bool downloadRangesMatch(const LTV& actor, const LTV& supplier) {
    // Ensures the role and id words and one whole triple on both sides before they are indexed.
    if (actor.words.size() < 5 || supplier.words.size() < 5) return false;
    const bool actorLow = actor.words[0] == 1;
    // Supplier words 0x0200, 0x0100, 0x0500 give variant 2, range 1 to 5 from the high bytes; an
    // actor with role 1 and triple {2, 3, 8} overlaps at 3 to 5.
    const bool supplierHigh = (supplier.words[3] & 0xFF) == 0;
    auto a = [&](uint16_t w) { return actorLow ? w & 0xFF : w >> 8; };
    auto s = [&](uint16_t w) { return supplierHigh ? w >> 8 : w & 0xFF; };
    const int variant = s(supplier.words[2]), bottom = s(supplier.words[3]),
              top = s(supplier.words[4]);
    // An incomplete triple at the end is ignored.
    for (size_t i = 2; i + 3 <= actor.words.size(); i += 3) {
        if (a(actor.words[i]) == variant && a(actor.words[i + 1]) <= top &&
            a(actor.words[i + 2]) >= bottom)
            return true;
    }
    return false;
}

uint16_t CXFDownload(IFB& ifb, const LTV& priActorRanges, const DownloadImage& image) {
    // Declared first, so the turn is held before the image is copied and released only after the
    // download object is gone.
    DownloadMutexGuard turn;
    Download download(ifb, priActorRanges, image);
    return mapResult(download.run());
}
