// The names access points gave for their BSSIDs, with the time of each
// answer (apinfo.txt in the program's folder), and the one-second schedule
// of the name query for the current access point.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "monitor/card_status.h"

namespace monitor {

// 60 bytes, the same in memory and in the file (little-endian).
struct ApInfoRecord {
    Mac mac{};
    std::array<char, 32> name{};
    uint16_t padding = 0;
    int32_t answer = 0, known = 0, reserved = 0, pending = 0, time = 0;
};
static_assert(sizeof(ApInfoRecord) == 60);

class CApInfoCache {
  public:
    static constexpr size_t kRecords = 100;
    // QueryTick's answers.
    enum Code { NoQuery = 0, Restarted = 1, Wait = 2, Send = 3, GiveUp = 5 };

    void setFolder(std::string folder) { folder_ = std::move(folder); }
    void StartQuery(const Mac& bssid);
    int QueryTick(const Mac& bssid);
    void StoreName(const Mac& mac, const std::string& name, int value);
    std::string DisplayName() const;
    void CancelQuery();
    int AnswerValue() const { return records_[current_].answer; }
    int NameKnown() const { return records_[current_].known; }
    void FindOrAdd(const Mac& mac);
    void LoadCache();
    // Only after this run loaded the file.
    void SaveCache();

    size_t count() const { return count_; }
    const ApInfoRecord& record(size_t i) const { return records_[i]; }
    int counter() const { return counter_; }

  private:
    std::string path() const;
    std::array<ApInfoRecord, kRecords> records_{};
    size_t count_ = 0, current_ = 0;
    Mac queryMac_{};
    int counter_ = 0;
    bool loaded_ = false;
    std::string folder_;
};

}  // namespace monitor
