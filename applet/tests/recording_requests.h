// The applet's fake of the access library, on the shared recording driver:
// it records what the applet sends to each adapter's driver and answers as
// that driver is told (the open, connect results in turn, records by type,
// a message queue, scripted results and answers of another type).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "applet/profile_record.h"
#include "applet/request_seam.h"
#include "testing/recording_driver.h"

namespace applettest {

enum class Call { Open, Connect, Disconnect, Action, Get, Put, Close };

struct Request {
    std::string driverKey;  // of the connection it went on
    Call call;
    std::vector<uint16_t> record;  // get and put: the record as sent
    uint16_t action = 0;
};

// One driver; its log (calls) reads "open", "get 0820", "put FD41",
// "action 6", "diag 12", "close".
struct DriverAnswers : fakes::RecordingDriver {
    DriverAnswers();  // a channel list (0xFD10) of every channel

    uint32_t openResult = 0;                              // 66: no connection
    std::deque<uint32_t> openResults;                     // answered first, in turn
    std::string deviceName;                               // the device the open reached
    std::deque<uint32_t> connects;                        // answered in turn; 0 once used up
    std::map<uint16_t, std::deque<uint32_t>> getResults;  // next results of gets of a type
    std::map<uint16_t, uint16_t> answerAs;                // gets answered with another type
    uint32_t actionResult = 0;
    int opens = 0, closes = 0;
};

class RecordingRequests final : public AppletRequestSeam {
  public:
    RecordingRequests();
    ~RecordingRequests();
    RecordingRequests(const RecordingRequests&) = delete;
    RecordingRequests& operator=(const RecordingRequests&) = delete;

    DriverAnswers& answersFor(const std::string& driverKey);
    // The driver behind that key is the caller's from now on.
    void serve(const std::string& driverKey, DriverAnswers& driver) {
        served_[driverKey] = &driver;
    }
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

    uint32_t open(std::string_view instanceKeyPath, std::string_view productCode,
                  DriverConnection** connection) override;
    uint32_t connect(DriverConnection* connection) override;
    uint32_t disconnect(DriverConnection* connection) override;
    uint32_t action(DriverConnection* connection, uint16_t action) override;
    uint32_t getInfo(DriverConnection* connection, std::span<uint16_t> ltv) override;
    uint32_t putInfo(DriverConnection* connection, std::span<uint16_t> ltv) override;
    uint32_t sendDiagMsg(DriverConnection* connection, std::span<const uint8_t> message,
                         uint16_t messageType) override;
    void close(DriverConnection** connection) override;

  private:
    void record(const DriverConnection* c, Call call, std::span<const uint16_t> ltv = {},
                uint16_t code = 0);
    std::map<std::string, DriverAnswers> answers_;
    std::map<std::string, DriverAnswers*> served_;
    std::vector<Request> log_;
    size_t open_ = 0;
    ScopedRequestSeam scope_;
};

// One listed adapter, current and opened through the fake, whose driver is
// `driver`, for the fixture's lifetime; the driver's log and open count
// start afterwards.
class ListedAdapter {
  public:
    explicit ListedAdapter(DriverAnswers& driver);
    ~ListedAdapter();
    // The current adapter's connection.
    DriverConnection*& connection() { return record_->connection; }
    // No current adapter from now on.
    void dropAdapter();

  private:
    RecordingRequests requests_;
    applet::AdapterRecord* record_ = nullptr;
};

}  // namespace applettest
