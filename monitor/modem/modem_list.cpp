/*
 * Keeps the modem entries in a fixed array, with the name as the key. The first count_ places are
 * in use, and searches, replacement and saving stay within them. Load and Save exchange the
 * entries with a file through the byte form of ModemEntry.
 */
#include "monitor/modem/modem_list.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/crt_file.h"

namespace monitor::modem {

void ModemList::Update(const ModemEntry& answer) {
    const std::string name = answer.name();
    size_t at = 0;
    while (at < count_ && entries_[at].name() != name) ++at;
    if (at == count_) {
        if (count_ < kListEntries) {
            ++count_;
        } else {
            // The smallest time is replaced; among equal times the lowest index goes.
            at = 0;
            for (size_t i = 1; i < count_; ++i)
                if (entries_[i].time < entries_[at].time) at = i;
        }
    }
    entries_[at] = answer;
}

const ModemEntry* ModemList::Find(const std::string& name) const {
    for (size_t i = 0; i < count_; ++i)
        if (entries_[i].name() == name) return &entries_[i];
    return nullptr;
}

int ModemList::FindModemKind(const std::string& name) const {
    const ModemEntry* e = Find(name);
    return e ? e->kind : 0;
}

void ModemList::Load(const std::string& path) {
    // Cleared before the file is opened, so every early way out leaves an empty list.
    entries_.fill(ModemEntry{});
    count_ = 0;
    FILE* f = win32::openCrtFile(path.c_str(), "r");
    if (!f) return;
    char header[64] = {};
    if (std::fgets(header, sizeof header, f) && std::strcmp(header, kScanListHeader) == 0) {
        std::array<uint8_t, ModemEntry::kBytes> block;
        while (count_ < kListEntries &&
               std::fread(block.data(), 1, block.size(), f) == block.size())
            entries_[count_++] = ModemEntry::fromBytes(block);
    }
    std::fclose(f);
}

bool ModemList::Save(const std::string& path) const {
    FILE* f = win32::openCrtFile(path.c_str(), "w");
    if (!f) return false;
    bool ok = std::fputs(kScanListHeader, f) >= 0;
    for (size_t i = 0; i < count_ && ok; ++i) {
        const auto block = entries_[i].bytes();
        ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    }
    // fclose comes first in the condition, so the file is closed even after a failed write, and an
    // error while flushing also gives false.
    return std::fclose(f) == 0 && ok;
}

}  // namespace monitor::modem
