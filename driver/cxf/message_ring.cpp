// The message ring: the adapter's unsolicited records and unmatched answers
// wait here, back to back as {length, type, data}, until a tool reads them
// with record 0x0820. A 0 length word follows the last record.
#include <algorithm>

#include "adapter/shared/record_types.h"
#include "driver/cxf/cxf_internal.h"

void CXFRegisterRing(IFB& ifb, std::span<uint16_t> buffer) {
    RingGuard guard(ifb.ringLock);
    // Indexes are 16-bit; a larger buffer is used up to what they reach.
    ifb.f.ring = buffer.first(std::min<size_t>(buffer.size(), 0xFFFF));
    ifb.f.ringWrite = ifb.f.ringRead = ifb.f.ringNextLength = 0;
    ifb.f.ringOverflow = 0;
    if (!ifb.f.ring.empty()) ifb.f.ring[0] = 0;
}

void CXFRegisterFilterTable(IFB& ifb, std::span<const FilterEntry> entries) {
    RingGuard guard(ifb.ringLock);
    ifb.f.filters = entries;
}

namespace {

void copyToFilters(IFB& ifb, uint16_t type, std::span<const uint16_t> data) {
    const size_t length = data.size() + 1;
    for (const FilterEntry& e : ifb.f.filters) {
        if (e.type == 0) break;
        if (e.type != type) continue;
        // The entry's own room bounds the copy, whatever maximum it claims.
        const size_t n =
            std::min({size_t{e.maxLength}, length, e.buffer.size() > 0 ? e.buffer.size() - 1 : 0});
        if (n == 0) continue;
        e.buffer[0] = static_cast<uint16_t>(n);
        e.buffer[1] = type;
        std::copy_n(data.begin(), n - 1, e.buffer.begin() + 2);
    }
}

}  // namespace

void CXFQueueRecord(IFB& ifb, uint16_t type, std::span<const uint16_t> data) {
    RingGuard guard(ifb.ringLock);
    if (data.size() >= 0xFFFF) {  // no length word can count it
        ++ifb.f.ringOverflow;
        return;
    }
    copyToFilters(ifb, type, data);
    auto& f = ifb.f;
    const size_t size = f.ring.size();
    const size_t length = data.size() + 1;
    const size_t free = f.ringRead > f.ringWrite ? size_t(f.ringRead - f.ringWrite)
                                                 : size - f.ringWrite + f.ringRead;
    // The record, its length word and the 0 word after it must fit without
    // the write index reaching the read index.
    if (size == 0 || length + 2 >= free) {
        ++f.ringOverflow;
        return;
    }
    size_t at = f.ringWrite;
    auto store = [&](uint16_t w) {
        f.ring[at] = w;
        at = at + 1 == size ? 0 : at + 1;
    };
    store(static_cast<uint16_t>(length));
    store(type);
    for (uint16_t w : data) store(w);
    if (f.ringNextLength == 0) f.ringNextLength = static_cast<uint16_t>(length);
    f.ringWrite = static_cast<uint16_t>(at);
    f.ring[at] = 0;
}

void cxfRingTake(IFB& ifb, LTV& record) {
    RingGuard guard(ifb.ringLock);
    auto& f = ifb.f;
    const size_t size = f.ring.size();
    const size_t room = record.length();
    const uint16_t length = size ? f.ring[f.ringRead] : 0;
    // Only this file writes the ring, so a record is whole; a length that
    // could not have been stored means the core's buffer was overwritten:
    // start afresh rather than read garbage.
    if (length != 0 && length + 2u > size) {
        f.ringWrite = f.ringRead = f.ringNextLength = 0;
        f.ring[0] = 0;
    }
    if (length == 0 || length + 2u > size) {
        record.type = RID_MESSAGE_QUEUE;
        record.words.clear();
        record.available = true;
        return;
    }
    auto at = [&](size_t i) { return f.ring[(f.ringRead + i) % size]; };
    const size_t n = std::min<size_t>(room, length);
    record.type = at(1);
    record.available = true;
    record.words.resize(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) record.words[i] = at(2 + i);
    f.ringRead = static_cast<uint16_t>((f.ringRead + length + 1) % size);
    f.ringNextLength = f.ring[f.ringRead];
}
