// The modems that answered discovery, at most 20, and their file
// scanlist.txt: a header line, then each entry's 128 bytes, written and read
// as a text stream.
#pragma once

#include <array>
#include <string>

#include "monitor/modem/modem_protocol.h"

namespace monitor::modem {

inline constexpr size_t kListEntries = 20;
inline constexpr char kScanListHeader[] = "version_01.00\n";

class ModemList {
  public:
    // The answer's modem takes its entry again, or the next free one, or,
    // with all in use, the one with the oldest answer.
    void Update(const ModemEntry& answer);
    // The first entry of that name, null when none.
    const ModemEntry* Find(const std::string& name) const;
    int FindModemKind(const std::string& name) const;

    size_t count() const { return count_; }
    const ModemEntry& entry(size_t i) const { return entries_.at(i); }

    // A missing file, or one with another header, leaves the list empty; a
    // short last entry is not taken.
    void Load(const std::string& path);
    // False when the file could not be written whole.
    bool Save(const std::string& path) const;

  private:
    std::array<ModemEntry, kListEntries> entries_{};
    size_t count_ = 0;
};

}  // namespace monitor::modem
