/*
 * Plays the adapter's driver on a request buffer, which is both question and answer. query decodes
 * the buffer, logs the request, checks its length and hands it to serve, which applies the
 * connection rule before it answers from the records; query then writes the result back. The
 * faults cut in at different stages of this path, so their order decides what a test sees in the
 * log and in the buffer.
 */
#include "adapter/tests/access_test_driver.h"

#include <algorithm>

#include "base/bytes.h"
#include "platform/win32/errors.h"

using namespace win32;

namespace accesstest {

namespace {

constexpr uint16_t kSupplierRange = 0x0827;

}  // namespace

uint32_t TestDriver::query(std::span<uint8_t> buffer, uint32_t& written) {
    written = 0;
    // Through a miniport the refusal is the query's own.
    if (faults.failCalls) return kNdisInvalidLength;
    auto request = readUilRequest(buffer);
    if (!request) return kNdisInvalidLength;
    // Logged before the length check and the untouched fault, so count() includes requests that
    // are refused or left unanswered.
    received.push_back(*request);
    if (faults.untouched) {
        written = kUilWrittenBase;
        return kNdisSuccess;
    }
    // Only the low 16 bits of the size count: a buffer of 0x10008 bytes is treated as 8.
    const uint32_t size = static_cast<uint32_t>(buffer.size()) & 0xFFFF;
    const bool record =
        request->function == UIL_FUNC_GET_INFO || request->function == UIL_FUNC_PUT_INFO;
    // The length counts 16-bit words: 20 needs a size of at least 42, and 50 for a get or put.
    if (2u * request->length + 2 > size || (record && 10u + 2u * request->length > size))
        return kNdisInvalidLength;
    request->status = UIL_SUCCESS;
    serve(*request, written);
    written += kUilWrittenBase;
    writeUilRequest(*request, buffer,
                    std::min<size_t>(buffer.size() - kUilDataOffset, kUilDataBytes));
    // The answer is already in the buffer at this point, whatever status is returned.
    return faults.failAfterAnswer ? kNdisInvalidLength : kNdisSuccess;
}

void TestDriver::serve(UilRequest& r, uint32_t& written) {
    // Each refused connect uses up one fault: with 2 set, the third connect reaches the normal
    // rule.
    if (r.function == UIL_FUNC_CONNECT && !connected_ && faults.inUseConnects > 0) {
        --faults.inUseConnects;
        r.status = UIL_ERR_IN_USE;
        return;
    }
    if (!serveConnection(r, faults.zeroHandle ? 0 : handle_)) return;
    switch (r.function) {
        case UIL_FUNC_SEND_DIAG_MSG:
            written += r.length;
            return;
        case UIL_FUNC_GET_INFO: {
            std::vector<uint16_t> value;
            if (r.type == kSupplierRange) {
                value = {0, 5, faults.variant, faults.bottom, faults.top};
            } else if (auto it = records.find(r.type); it != records.end()) {
                value = it->second;
                if (faults.getStatus) r.status = *faults.getStatus;
            }
            // The length is one more than the number of value words: the five words of the
            // supplier range give 6, which adds 12 bytes to written. A type without a record
            // answers length 1.
            r.length = static_cast<uint16_t>(value.size() + 1);
            for (size_t i = 0; i < value.size(); ++i) bytes::store16(r.data, 2 * i, value[i]);
            written += 2u * r.length;
            return;
        }
        case UIL_FUNC_PUT_INFO: {
            // The reverse of a get: length 4 stores three words, and 0 or 1 stores an empty
            // record.
            std::vector<uint16_t> value(r.length > 1 ? r.length - 1u : 0);
            for (size_t i = 0; i < value.size(); ++i) bytes::load16(r.data, 2 * i, value[i]);
            records[r.type] = value;
            written += 2u * r.length;
            return;
        }
        default:
            return;  // actions are answered 0
    }
}

int TestDriver::count(uint16_t function) const {
    return static_cast<int>(
        std::count_if(received.begin(), received.end(),
                      [&](const UilRequest& r) { return r.function == function; }));
}

}  // namespace accesstest
