/*
 * Keeps records in arrival order and accounts for the words they would fill in a ring of fixed
 * size. Taking a record frees all of its space, even when the reader gets only part of it.
 */
#include "configapi/tests/message_ring.h"

#include <algorithm>

namespace configapitest {

bool MessageRing::queue(uint16_t type, std::span<const uint16_t> data) {
    const size_t length = data.size() + 1;
    // The ring keeps a zero word behind its last record.
    const size_t free = kWords - used_;
    // On an empty ring a length of 1021 still fits, while 1022 is refused.
    if (length > 0xFFFF || length + 2 >= free) {
        ++overflows_;
        return false;
    }
    std::vector<uint16_t> record{static_cast<uint16_t>(length), type};
    record.insert(record.end(), data.begin(), data.end());
    used_ += record.size();
    records_.push_back(std::move(record));
    return true;
}

std::vector<uint16_t> MessageRing::take(uint16_t callerLength) {
    if (records_.empty()) return {1, kType};
    std::vector<uint16_t> record = std::move(records_.front());
    records_.pop_front();
    used_ -= record.size();
    const size_t keep = std::min<size_t>(record[0], callerLength);
    // The type word survives even a caller length of 0. A record of length 5 read with 3 comes
    // back as four words, the first being 3.
    record.resize(1 + std::max<size_t>(keep, 1));
    record[0] = static_cast<uint16_t>(record.size() - 1);
    return record;
}

}  // namespace configapitest
