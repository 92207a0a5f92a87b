// A request table that records what the applet sends to each adapter's
// driver and answers as told: the open, connect results in turn, the
// channel list.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "applet/request_table.h"

namespace applettest {

enum class Call { Open, Connect, Disconnect, Action, Get, Put, Close };

struct Request {
    std::string driverKey;  // of the connection it went on
    Call call;
    std::vector<uint16_t> record;  // get and put: the record as sent
    uint16_t action = 0;
};

struct DriverAnswers {
    uint32_t openResult = 0;
    std::string deviceName;                             // the device the open reached
    std::deque<uint32_t> connects;                      // answered in turn; 0 once used up
    std::vector<uint16_t> channels{2, 0xFD10, 0x1FFF};  // the 0xFD10 answer
};

class RecordingRequests {
  public:
    RecordingRequests();
    ~RecordingRequests();
    RecordingRequests(const RecordingRequests&) = delete;
    RecordingRequests& operator=(const RecordingRequests&) = delete;

    DriverAnswers& answersFor(const std::string& driverKey) { return answers_[driverKey]; }
    const std::vector<Request>& log() const { return log_; }
    void clear() { log_.clear(); }

    // The calls of one kind that went to a driver, in order.
    std::vector<Request> calls(const std::string& driverKey, Call call) const;
    // The types of the records put to a driver, in order.
    std::vector<uint16_t> putTypes(const std::string& driverKey) const;
    // The value words of the last put of a type, empty when none.
    std::vector<uint16_t> lastPut(const std::string& driverKey, uint16_t type) const;
    size_t openConnections() const { return open_; }

    static RecordingRequests& active();

  private:
    friend struct RecordingCalls;
    std::map<std::string, DriverAnswers> answers_;
    std::vector<Request> log_;
    size_t open_ = 0;
    ScopedRequestTable scope_;
};

}  // namespace applettest
