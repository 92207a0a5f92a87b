// Arbitrary bytes into the readers every component trusts with outside
// input: the private request as the driver receives it, a run of records as
// the adapter and the driver's ring hand them out, and the scrambled key
// text as the registry or record 0x0900 holds it. Nothing may crash or read
// past the input, and whatever is accepted must write back to the same bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "adapter/shared/ltv.h"
#include "adapter/shared/uil_request.h"
#include "adapter/shared/wep_code.h"
#include "adapter/shared/wep_record.h"
#include "fuzz/fuzz_check.h"

namespace {

void request(std::span<const uint8_t> in) {
    const UilLengthCheck check = checkUilRequestLength(in);
    const auto req = readUilRequest(in);
    expect(req.has_value() == (in.size() >= kUilDataOffset));
    if (!req) return expect(!check.ok);

    const size_t dataBytes = std::min(in.size() - kUilDataOffset, kUilDataBytes);
    std::vector<uint8_t> out(in.size());
    expect(writeUilRequest(*req, out, dataBytes));
    expect(std::equal(out.begin(), out.begin() + kUilDataOffset + dataBytes, in.begin()));

    const auto record = uilRequestRecord(*req);
    expect(record.has_value() == (req->length <= kUilMaxLength));
    const bool getOrPut = req->function == UIL_FUNC_GET_INFO || req->function == UIL_FUNC_PUT_INFO;
    if (check.ok && getOrPut) {
        // An accepted record lies wholly inside the bytes that arrived.
        expect(record.has_value());
        expect(kUilDataOffset + 2 * record->words.size() <= in.size());
    }
    if (check.ok && req->function == UIL_FUNC_SEND_DIAG_MSG)
        expect(kUilDataOffset + req->length <= in.size());
    if (record) {
        UilRequest copy = *req;
        expect(uilRequestSetRecord(copy, *record));
        expect(copy.length == req->length && copy.data == req->data);
    }
}

void records(std::span<const uint8_t> in) {
    bytes::Reader r(in);
    while (r.remaining() > 0) {
        const size_t start = r.position();
        const auto rec = readLtv(r, kUilDataBytes / 2);
        if (!rec) return expect(!r.ok());
        bytes::Builder b;
        expect(writeLtv(b, *rec));
        expect(b.size() == r.position() - start);
        expect(std::equal(b.data().begin(), b.data().end(), in.begin() + start));
    }
}

void text(std::string_view raw, std::span<const uint8_t> in) {
    std::array<uint8_t, kEncryptionRecordBytes> rec{};
    expect(WEPDecode(CRYPT_CODE, rec, raw) == (IsEncryptionText(raw) ? rec.size() : 0));

    // Most raw inputs are refused at once; fold the bytes into the
    // scrambler's range so the decoder itself is driven every time.
    if (in.size() < kEncryptionTextChars) return;
    std::array<char, kEncryptionTextChars> folded;
    for (size_t i = 0; i < folded.size(); ++i)
        folded[i] = static_cast<char>(kEncryptionTextFirst + in[i] % 64);
    // The last character carries only two bits of the last byte; the scrambler
    // writes the other four as 0.
    folded.back() = static_cast<char>(kEncryptionTextFirst + (in[folded.size() - 1] % 64 & 0x30));
    const std::string_view t(folded.data(), folded.size());
    expect(WEPDecode(CRYPT_CODE, rec, t) == rec.size());
    std::array<char, kEncryptionTextChars + 1> again{};
    expect(WEPCode(CRYPT_CODE, again, rec) == kEncryptionTextChars);
    expect(std::string_view(again.data(), kEncryptionTextChars) == t);
    const auto decoded = decodeEncryptionText(t);
    expect(decoded && encryptionRecordBytes(*decoded) == rec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> in(data, size);
    request(in);
    records(in);
    text(std::string_view(reinterpret_cast<const char*>(data), size), in);
    return 0;
}
