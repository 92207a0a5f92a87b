// The part of a fake of the access library that both tools' tests share:
// one driver's records and its queue of unasked records, the records and
// frames sent to it, a log of the calls, and the answer to a get as the
// library copies it back. Each tool's fake puts its own seam around it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fakes {

class RecordingDriver {
  public:
    std::map<uint16_t, std::vector<uint16_t>> records;  // whole records: length, type, data
    // The driver's queue of unasked records (type 0x0820), whole; a length
    // word may claim more than the record holds.
    std::deque<std::vector<uint16_t>> queue;
    std::vector<std::vector<uint16_t>> puts;   // each record put, as sent
    std::vector<std::vector<uint8_t>> frames;  // each diagnostic frame sent
    std::vector<std::string> calls;            // in the words of the tool's fake

    void setWords(uint16_t type, std::vector<uint16_t> data);
    void queueRecord(uint16_t type, std::vector<uint16_t> data);
    size_t count(std::string_view call) const;

    // Answers a get of `type` into ltv, whose [0] asks for that many words
    // after itself: the queue's next record for 0x0820 ({1, 0x0820} when it
    // is empty and the driver has no such record), else the driver's record
    // (length 0 when it has none). As the library copies back: at most what
    // was asked and the buffer holds, with the driver's own length word.
    void answerGet(std::span<uint16_t> ltv, uint16_t type);
};

}  // namespace fakes
