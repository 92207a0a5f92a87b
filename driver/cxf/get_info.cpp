// Gets: the records the layer answers itself, the board's records, and
// the adapter's through a record request.
#include <algorithm>
#include <array>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "driver/cxf/cxf_internal.h"

namespace {

// The longest record a caller may ask for: a maximal Ethernet frame's words.
constexpr size_t kMaxCallerLength = 1514;
constexpr size_t kWarningLength = 3;
constexpr size_t kImageLength = 129;
constexpr size_t kTalliesLength = 57;
constexpr size_t kParameterWords = 10;
constexpr uint16_t kMaxProductionWords = 1000;

// Fills the record with up to `limit` words of a whole record (length word
// first) and the given type, cut to the caller's room; 8 when the caller's
// room was below the limit.
uint16_t answerCut(LTV& record, uint16_t type, std::span<const uint16_t> value, size_t limit) {
    const size_t room = record.length();
    const size_t n = std::min(room, limit);
    record.type = type;
    record.words.assign(value.begin(), value.begin() + std::min(value.size(), n - 1));
    record.words.resize(n - 1);
    return room < limit ? CXF_ERR_LEN : CXF_SUCCESS;
}

std::array<uint16_t, 2 * kIfbTallies> tallyWords(const IFB& ifb) {
    std::array<uint16_t, 2 * kIfbTallies> words{};
    for (size_t i = 0; i < kIfbTallies; ++i) {
        words[2 * i] = static_cast<uint16_t>(ifb.f.tallies[i]);
        words[2 * i + 1] = static_cast<uint16_t>(ifb.f.tallies[i] >> 16);
    }
    return words;
}

uint16_t getTallies(IFB& ifb, LTV& record, bool clear) {
    const size_t n = std::min(record.length(), uint16_t{kTalliesLength});
    {
        RingGuard guard(ifb.ringLock);
        const auto words = tallyWords(ifb);
        record.words.assign(words.begin(), words.begin() + (n - 1));
        if (clear) {
            for (size_t w = 0; w + 1 < n; ++w) {
                uint32_t& t = ifb.f.tallies[w / 2];
                t &= w % 2 ? 0x0000FFFFu : 0xFFFF0000u;
            }
        }
    }
    if (clear) CXFControl(ifb, CXF_CTL_TALLIES);
    return CXF_SUCCESS;
}

// The board-information descriptor's record of this type, walked within its
// own byte count, the bytes there and 252.
uint16_t getBoardRecord(IFB& ifb, LTV& record) {
    const std::span<const uint8_t> board = ifb.device->boardInfo();
    bytes::Reader head(board);
    const uint16_t count = head.u16();
    if (head.ok()) {
        bytes::Reader r = head.sub(std::min<size_t>({count, head.remaining(), 252}));
        while (r.remaining() >= 4) {
            const std::optional<LTV> found = readLtv(r);
            if (!found) break;
            if (found->type != record.type) continue;
            std::vector<uint16_t> whole{found->length(), found->type};
            whole.insert(whole.end(), found->words.begin(), found->words.end());
            return cxfAnswerFrom(whole, record);
        }
    }
    // Not on this board: not available.
    record.words.clear();
    return CXF_SUCCESS;
}

}  // namespace

uint16_t cxfAnswerFrom(std::span<const uint16_t> whole, LTV& record) {
    if (whole.size() < 2) return CXF_ERR_LEN;
    const size_t length = std::max<size_t>(whole[0], 1);
    return answerCut(record, whole[1], whole.subspan(2), length);
}

uint16_t CXFGetInfo(IFB& ifb, LTV& record) {
    if (record.length() == 0) return CXF_ERR_LEN;
    if (record.words.size() >= kMaxCallerLength) record.words.resize(kMaxCallerLength - 1);
    record.available = true;

    const uint16_t type = record.type;
    switch (type) {
        case RID_MESSAGE_QUEUE:
            cxfRingTake(ifb, record);
            return CXF_SUCCESS;
        case RID_WARNING: {
            const std::array<uint16_t, 2> value{ifb.f.warnings, ifb.f.errors};
            return answerCut(record, type, value, kWarningLength);
        }
        case RID_IFB_IMAGE: {
            const auto image = CXFImage(ifb);
            std::array<uint16_t, kIfbImageBytes / 2> words{};
            for (size_t i = 0; i < words.size(); ++i)
                words[i] = static_cast<uint16_t>(image[2 * i] | image[2 * i + 1] << 8);
            return answerCut(record, type, words, kImageLength);
        }
        case RID_TALLIES_CLEAR:
            return getTallies(ifb, record, true);
        case RID_TALLIES:
            return getTallies(ifb, record, false);
        default:
            break;
    }
    if (const LTV* held = CXFDriverRecord(type)) {
        // Cut to the caller's length without complaint: the tools ask for
        // identities with less room than the ranges have.
        answerCut(record, type, held->words, held->length());
        return CXF_SUCCESS;
    }
    if (!ifb.present()) return CXF_ERR_NO_NIC;
    if (type >= RID_USB_BOARD_IDENTITY && type <= RID_USB_LOADER_ACT_RANGES)
        return getBoardRecord(ifb, record);

    std::array<uint16_t, kParameterWords> params{};
    switch (type) {
        case RID_PRODUCTION_DATA:
        case RID_PRODUCTION_DATA_ANSWER:
        case RID_PARAM_READ_2:
        case RID_PARAM_READ_6:
            std::copy_n(record.words.begin(), std::min(record.words.size(), params.size()),
                        params.begin());
            if (type == RID_PRODUCTION_DATA) {
                // Offset 0, as many words as the caller has room for, flags 0.
                params[0] = 0;
                params[1] = static_cast<uint16_t>(
                    std::min<size_t>(record.words.size(), kMaxProductionWords));
                params[2] = 0;
            }
            return ifb.device->request(type, params, &record);
        default:
            return ifb.device->request(type, {}, &record);
    }
}
