// A fake of the request layer under the device object: records by type, a
// message queue, scripted results and answers of another type, and a log of
// every request sent.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "applet/profile_record.h"
#include "applet/request_table.h"

namespace statustest {

struct FakeDriver {
    std::map<uint16_t, std::vector<uint16_t>> records;    // type -> value words
    std::deque<std::vector<uint16_t>> queue;              // whole records: length, type, value
    std::map<uint16_t, std::deque<uint32_t>> getResults;  // next results of gets of a type
    std::map<uint16_t, uint16_t> answerAs;                // gets answered with another type
    std::deque<uint32_t> openResults;                     // empty: 0
    uint32_t actionResult = 0;
    std::vector<std::string> log;
    std::vector<std::vector<uint16_t>> puts;
    int opens = 0, closes = 0;

    void set(uint16_t type, std::vector<uint16_t> value) { records[type] = std::move(value); }
    void queueRecord(uint16_t type, std::vector<uint16_t> value) {
        value.insert(value.begin(), {static_cast<uint16_t>(value.size() + 1), type});
        queue.push_back(std::move(value));
    }
    int count(const std::string& entry) const;
};

// Installs the fake as the applet's request table, and a current adapter
// with an open connection, for the fixture's lifetime.
class FakeDriverScope {
  public:
    explicit FakeDriverScope(FakeDriver& driver);
    ~FakeDriverScope();
    // The current adapter's connection.
    DriverConnection*& connection() { return record_->connection; }
    // No current adapter from now on.
    void dropAdapter();

  private:
    ScopedRequestTable table_;
    applet::AdapterRecord* record_ = nullptr;
};

}  // namespace statustest
