/*
 * Answers the control layer from memory. Every record request passes through one function that
 * logs it, runs the test's hook, applies a forced failure and only then serves a get or carries
 * out a put. Ordinary puts replace the stored record, while download puts build up segments that a
 * test can inspect. Board records are held apart in a map that is serialized into the descriptor
 * bytes, because the layer reads those directly and not by request.
 */
#include "driver/tests/cxf_fake_adapter.h"

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "driver/cxf/cxf_codes.h"
#include "firmware/crc16.h"

std::vector<uint16_t> productionData(const std::vector<std::vector<uint16_t>>& records) {
    std::vector<uint16_t> words;
    for (const auto& r : records) {
        words.push_back(static_cast<uint16_t>(r.size()));  // the type word and the data
        words.insert(words.end(), r.begin(), r.end());
    }
    // The end record: length 2 counts its type word 0 and the CRC. Both words must be in place
    // before the CRC is taken, because it covers them as well.
    words.push_back(2);
    words.push_back(0);
    bytes::Builder b;
    for (uint16_t w : words) b.u16(w);
    words.push_back(fw::crc16Arc(b.data()));
    return words;
}

FakeAdapter::FakeAdapter() {
    records = {
        {0xFD00, {100}},
        {RID_PRI_SUP_RANGE, {0, 3, 2, 1, 1}},
        {0xFD02, {21, 2, 1, 1}},
        {0xFD04, {1, 3, 1, 1, 1}},
        {RID_HSI_SUP_RANGE, {0, 6, 1, 1, 1}},
        {0xFD0A, {0x3130, 0x3332, 0x3534, 0x3736, 0x3938, 0}},
        {0xFD0B, {41, 1, 1, 0}},
        {0xFD0C, {0, 1, 1, 1, 1}},
        {0xFD0D, {0, 2, 1, 1, 1}},
        {RID_CARD_PROFILE, {0, 1, 0}},
        {RID_STA_IDENTITY, {31, 2, 8, 40}},
        {RID_STA_SUP_RANGE, {0, 4, 1, 8, 8}},
        {RID_DOWNLOAD, {0x0100, 0, 256}},
        {0xFDC0, {4}},
        {0xFC01, {0x5402, 0x064E, 0x0130}},
        {RID_PRODUCTION_DATA,
         productionData({{0x0101, 0x5402, 0x064E, 0x0130}, {0x0110, 0x1111, 0x2222}})},
    };
    // There is no entry for RID_USB_LOADER_ACT_RANGES, and a records test relies on it being
    // absent.
    boardRecords = {
        {RID_USB_BOARD_IDENTITY, {25, 1, 1, 0}},
        {RID_USB_BOARD_SUP_RANGE, {0, 25, 1, 1, 1}},
        {RID_USB_LOADER_IDENTITY, {26, 1, 1, 0}},
        {RID_USB_LOADER_SUP_RANGE, {0, 26, 1, 1, 1}},
    };
    rebuildBoard();
}

void FakeAdapter::rebuildBoard() {
    bytes::Builder b;
    // Room for the byte count, which is known only once the records are written.
    b.u16(0);
    for (const auto& [type, value] : boardRecords) {
        // The length counts the type word too, so a value of 4 words is written with length 5.
        b.u16(static_cast<uint16_t>(value.size() + 1));
        b.u16(type);
        for (uint16_t w : value) b.u16(w);
    }
    // The count leaves out its own two bytes: the four initial records take 12 + 14 + 12 + 14 = 52
    // bytes, so 52 is stored in a descriptor of 54.
    b.patch16(0, static_cast<uint16_t>(b.size() - 2));
    board = b.take();
}

void FakeAdapter::setBoardRecord(uint16_t type, std::vector<uint16_t> value) {
    if (value.empty())
        boardRecords.erase(type);
    else
        boardRecords[type] = std::move(value);
    // The layer sees only the bytes, so a change made to boardRecords without this step would go
    // unnoticed.
    rebuildBoard();
}

uint16_t FakeAdapter::request(uint16_t type, std::span<const uint16_t> data, LTV* answer) {
    // Logged before anything can fail, so refused requests show up too. A null answer marks a put.
    log.push_back({type, {data.begin(), data.end()}, answer != nullptr});
    // Runs before the lookups, so the hook can still change the outcome of this very request.
    if (onRequest) onRequest(type, answer != nullptr);
    if (auto f = failures.find(type); f != failures.end()) return f->second;
    if (data.size() > 1020) return CXF_ERR_LEN;
    if (answer) {
        // Taken before the words are overwritten, since the length follows from them. It includes
        // the type word and must be at least 1 for the cut below.
        const size_t room = answer->length();
        auto it = records.find(type);
        answer->type = type;
        answer->available = true;
        // An unknown record is not an error: the caller gets success and an empty value.
        if (it == records.end()) {
            answer->words.clear();
            return CXF_SUCCESS;
        }
        const auto& value = it->second;
        // With room 3 and a value of 4 words, the first 2 words are delivered along with the
        // length error.
        if (room < value.size() + 1) {
            answer->words.assign(value.begin(), value.begin() + (room - 1));
            return CXF_ERR_LEN;
        }
        answer->words = value;
        return CXF_SUCCESS;
    }
    switch (type) {
        case RID_CHIP_COMMAND:
            if (onChipCommand) onChipCommand(data);
            break;
        case RID_DL_START:
            // Low word first: {0x0000, 0x0010} gives 0x00100000.
            if (data.size() == 2) startAddress = data[0] | uint32_t{data[1]} << 16;
            break;
        case RID_DL_ADDRESS:
            // Each address opens a new segment, and the data that follows is appended to the
            // latest one. Data before any address is dropped.
            if (data.size() == 2) loaded.push_back({data[0] | uint32_t{data[1]} << 16, {}, {}});
            break;
        case RID_DL_DATA:
            if (!loaded.empty()) {
                for (uint16_t w : data) {
                    loaded.back().bytes.push_back(static_cast<uint8_t>(w));
                    loaded.back().bytes.push_back(static_cast<uint8_t>(w >> 8));
                }
                loaded.back().chunks.push_back(2 * data.size());
            }
            break;
        case RID_DL_END:
            downloadComplete = true;
            // Lets the next control 16 read the identity of the downloaded firmware.
            if (!identityAfterDownload.empty()) records[RID_STA_IDENTITY] = identityAfterDownload;
            break;
        default:
            records[type] = {data.begin(), data.end()};
    }
    return CXF_SUCCESS;
}

uint16_t FakeAdapter::sendDiag(std::span<const uint8_t> bytes) {
    diagFrames.emplace_back(bytes.begin(), bytes.end());
    return CXF_SUCCESS;
}

std::vector<FakeRequest> FakeAdapter::requestsOf(uint16_t type) const {
    std::vector<FakeRequest> out;
    for (const auto& r : log)
        if (r.type == type) out.push_back(r);
    return out;
}

std::vector<uint16_t> FakeAdapter::chipCommands() const {
    std::vector<uint16_t> out;
    for (const auto& r : requestsOf(RID_CHIP_COMMAND))
        if (!r.data.empty()) out.push_back(r.data[0]);
    // These are whole first words, so a port command keeps its port number, as in 0x0301.
    return out;
}
