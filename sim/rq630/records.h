// The MAC controller's record store: every record it holds with its natural
// length (words, type included), its default and who may write it.
// Configuration records live in the controller's RAM: an initialize keeps
// them, a firmware download puts the firmware's defaults back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace sim::rq630 {

enum class Access : uint8_t {
    ReadWrite,  // configuration
    ReadOnly,   // information the firmware keeps up to date
    WriteOnly,  // keys: a get answers empty
};

struct RecordRule {
    uint16_t type;
    uint16_t length;     // natural length; 0 for a variable one
    uint16_t maxLength;  // for variable records
    Access access;
};

class RecordStore {
  public:
    RecordStore();
    // Back to the defaults of the running firmware.
    void reset(const std::map<uint16_t, std::vector<uint16_t>>& overrides,
               std::span<const uint8_t, 6> mac, std::span<const uint8_t> serial);

    const RecordRule* rule(uint16_t type) const;
    // The record's data words (after the type), or none when it is not held.
    const std::vector<uint16_t>* data(uint16_t type) const;
    uint16_t value(uint16_t type, size_t word = 0) const;  // 0 when missing
    // Written by the firmware itself (status records) or by a checked put.
    void store(uint16_t type, std::vector<uint16_t> data);
    void erase(uint16_t type) { data_.erase(type); }

    // Whether a put of this many data words fits the record.
    bool lengthFits(const RecordRule& s, size_t dataWords) const;

  private:
    std::map<uint16_t, std::vector<uint16_t>> data_;
};

// Counted strings {byte count, 32 bytes} as words.
std::vector<uint16_t> countedString(std::span<const uint8_t> text);
std::vector<uint8_t> countedStringBytes(const std::vector<uint16_t>& words);
std::vector<uint16_t> macWords(std::span<const uint8_t, 6> mac);

}  // namespace sim::rq630
