/*
 * Stores records in the driver's form, a length word, the type and the data, and answers gets from
 * them. A get of the queue's type takes queued records first, in order, and then falls back to the
 * stored ones.
 */
#include "testing/recording_driver.h"

#include <algorithm>

namespace fakes {

namespace {

constexpr uint16_t kMessageQueue = 0x0820;

void copyBack(std::span<uint16_t> ltv, const std::vector<uint16_t>& record) {
    // Read before the copy overwrites it. Asked for 3 words, a five-word record gives 4, its own
    // length word still saying 4; the caller must pass a buffer that is not empty.
    const size_t asked = ltv[0];
    const size_t words = std::min({record.size(), asked + 1, ltv.size()});
    std::copy_n(record.begin(), words, ltv.begin());
}

}  // namespace

void RecordingDriver::setWords(uint16_t type, std::vector<uint16_t> data) {
    // The length counts the type word: two data words give {3, type, a, b}.
    data.insert(data.begin(), {static_cast<uint16_t>(data.size() + 1), type});
    records[type] = std::move(data);
}

void RecordingDriver::queueRecord(uint16_t type, std::vector<uint16_t> data) {
    data.insert(data.begin(), {static_cast<uint16_t>(data.size() + 1), type});
    queue.push_back(std::move(data));
}

size_t RecordingDriver::count(std::string_view call) const {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

void RecordingDriver::answerGet(std::span<uint16_t> ltv, uint16_t type) {
    if (ltv.empty()) return;
    if (type == kMessageQueue && !queue.empty()) {
        // Moved out first, since the pop destroys the queue's element.
        const std::vector<uint16_t> record = std::move(queue.front());
        queue.pop_front();
        copyBack(ltv, record);
        return;
    }
    auto it = records.find(type);
    if (it != records.end()) {
        copyBack(ltv, it->second);
    } else if (type == kMessageQueue) {
        copyBack(ltv, {1, kMessageQueue});
    } else {
        ltv[0] = 0;
    }
}

}  // namespace fakes
