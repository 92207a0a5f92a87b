/*
 * Remembers the names access points answered with, keeps them in a file between runs, and times
 * the repeated question for one access point. Starting a query or storing an answer makes one
 * record current, and the display text, the answer value and the known flag are then read from
 * that record. The counter is both the place in the schedule and the sign that a query runs: zero
 * means none.
 */
#include "monitor/stations/ap_info_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/fixed_text.h"
#include "platform/win32/crt_file.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

constexpr const char* kFileName = "\\apinfo.txt";
constexpr char kHeader[] = "version_01.01\n";
constexpr size_t kHeaderBytes = sizeof kHeader - 1;
constexpr size_t kRecordLine = sizeof(ApInfoRecord) + 1;
constexpr int kSendTicks[] = {1, 3, 10, 30, 60, 90, 120, 150, 180, 210};
// QueryTick compares after counting up, so the tick that enters with 211 gives up, one tick after
// the last send at 210.
constexpr int kGiveUpCounter = 212;
// The cached name stands while the counter is below this, then the address.
constexpr int kNameTicks = 5;

bool isZero(const Mac& mac) {
    return std::all_of(mac.begin(), mac.end(), [](uint8_t b) { return b == 0; });
}

std::string macText(const Mac& m) {
    char text[24];
    std::snprintf(text, sizeof text, "[%02X-%02X-%02X-%02X-%02X-%02X]", m[0], m[1], m[2], m[3],
                  m[4], m[5]);
    return text;
}

}  // namespace

std::string CApInfoCache::path() const {
    return folder_ + kFileName;
}

void CApInfoCache::StartQuery(const Mac& bssid) {
    if (!loaded_) LoadCache();
    counter_ = 1;
    queryMac_ = bssid;
    FindOrAdd(bssid);
    records_[current_].pending = 1;
    // The old name and time stay in the record, so DisplayName can still show the cached name
    // during the first ticks.
    records_[current_].known = 0;
}

int CApInfoCache::QueryTick(const Mac& bssid) {
    if (counter_ == 0) return NoQuery;
    if (bssid != queryMac_) {
        StartQuery(bssid);
        return Restarted;
    }
    const int code =
        std::find(std::begin(kSendTicks), std::end(kSendTicks), counter_) != std::end(kSendTicks)
            ? Send
            : Wait;
    if (++counter_ == kGiveUpCounter) {
        CancelQuery();
        return GiveUp;
    }
    return code;
}

void CApInfoCache::StoreName(const Mac& mac, const std::string& name, int value) {
    FindOrAdd(mac);
    ApInfoRecord& r = records_[current_];
    setText(r.name, name);
    r.answer = value;
    r.pending = 0;
    r.known = 1;
    r.time = static_cast<int32_t>(win32::crtTime());
}

std::string CApInfoCache::DisplayName() const {
    const ApInfoRecord& r = records_[current_];
    const std::string name(textOf(r.name));
    // A new record has no name yet: while the counter is 1 to 4 the result is empty, and from 5 on
    // it is the address.
    if (r.pending == 1) return counter_ < kNameTicks ? name : macText(r.mac);
    return r.known == 1 ? name : macText(r.mac);
}

void CApInfoCache::CancelQuery() {
    counter_ = 0;
    records_[current_].pending = 0;
}

// When all 100 records are taken, the one with the oldest answer time is reused. A record without
// an answer still has time 0 and so goes before those answered.
void CApInfoCache::FindOrAdd(const Mac& mac) {
    for (size_t i = 0; i < count_; ++i)
        if (records_[i].mac == mac) {
            current_ = i;
            return;
        }
    if (count_ < kRecords) {
        current_ = count_++;
    } else {
        current_ =
            static_cast<size_t>(std::min_element(records_.begin(), records_.end(),
                                                 [](const ApInfoRecord& a, const ApInfoRecord& b) {
                                                     return a.time < b.time;
                                                 }) -
                                records_.begin());
    }
    ApInfoRecord& r = records_[current_];
    r = ApInfoRecord{};
    r.mac = mac;
    r.pending = 1;
}

void CApInfoCache::LoadCache() {
    records_.fill(ApInfoRecord{});
    count_ = current_ = 0;
    // Set before the open, so that a missing file still counts as loaded and SaveCache can create
    // it.
    loaded_ = true;
    FILE* f = win32::openCrtFile(path().c_str(), "r");
    if (!f) return;
    char header[kHeaderBytes];
    // The compare leaves out the header's line feed; with a different version text the cache stays
    // empty.
    if (std::fread(header, 1, kHeaderBytes, f) == kHeaderBytes &&
        std::memcmp(header, kHeader, kHeaderBytes - 1) == 0) {
        unsigned char line[kRecordLine];
        // A record not followed by its line feed is a shifted or cut file.
        while (count_ < kRecords && std::fread(line, 1, kRecordLine, f) == kRecordLine &&
               line[kRecordLine - 1] == '\n') {
            std::memcpy(&records_[count_], line, sizeof(ApInfoRecord));
            ++count_;
        }
    }
    std::fclose(f);
}

void CApInfoCache::SaveCache() {
    if (!loaded_) return;
    FILE* f = win32::openCrtFile(path().c_str(), "w");
    if (!f) return;
    std::fwrite(kHeader, 1, kHeaderBytes, f);
    for (size_t i = 0; i < count_; ++i) {
        if (isZero(records_[i].mac)) continue;
        std::fwrite(&records_[i], 1, sizeof(ApInfoRecord), f);
        std::fputc('\n', f);
    }
    std::fclose(f);
}

}  // namespace monitor
