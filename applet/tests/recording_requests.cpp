#include "applet/tests/recording_requests.h"

#include "adapter/lib/driver_connection.h"

namespace applettest {

namespace {
RecordingRequests* current = nullptr;
constexpr uint32_t kBadArgument = 255;
}  // namespace

struct RecordingCalls {
    static RecordingRequests& r() { return *current; }
    static std::string keyOf(const DriverConnection* c) { return c ? c->instanceKeyPath : ""; }

    static uint32_t open(std::string_view key, std::string_view, DriverConnection** connection) {
        const std::string driverKey(key);
        r().log_.push_back({driverKey, Call::Open, {}, 0});
        const DriverAnswers& a = r().answers_[driverKey];
        if (a.openResult == 66) {
            *connection = nullptr;
            return 66;
        }
        auto* c = new DriverConnection;
        c->instanceKeyPath = driverKey;
        c->deviceName = a.deviceName;
        *connection = c;
        ++r().open_;
        return a.openResult;
    }
    static uint32_t connect(DriverConnection* c) {
        r().log_.push_back({keyOf(c), Call::Connect, {}, 0});
        if (!c) return kBadArgument;
        auto& queue = r().answers_[keyOf(c)].connects;
        if (queue.empty()) return 0;
        const uint32_t result = queue.front();
        queue.pop_front();
        return result;
    }
    static uint32_t disconnect(DriverConnection* c) {
        r().log_.push_back({keyOf(c), Call::Disconnect, {}, 0});
        return c ? 0 : kBadArgument;
    }
    static uint32_t action(DriverConnection* c, uint16_t code) {
        r().log_.push_back({keyOf(c), Call::Action, {}, code});
        return c ? 0 : kBadArgument;
    }
    static uint32_t get(DriverConnection* c, std::span<uint16_t> ltv) {
        r().log_.push_back({keyOf(c), Call::Get, {ltv.begin(), ltv.end()}, 0});
        if (!c) return kBadArgument;
        const auto& answer = r().answers_[keyOf(c)].channels;
        if (ltv.size() > 1 && ltv[1] == 0xFD10)
            for (size_t i = 0; i < answer.size() && i < ltv.size(); ++i) ltv[i] = answer[i];
        return 0;
    }
    static uint32_t put(DriverConnection* c, std::span<uint16_t> ltv) {
        r().log_.push_back({keyOf(c), Call::Put, {ltv.begin(), ltv.end()}, 0});
        return c ? 0 : kBadArgument;
    }
    static uint32_t diag(DriverConnection* c, std::span<const uint8_t>, uint16_t) {
        return c ? 0 : kBadArgument;
    }
    static void close(DriverConnection** c) {
        r().log_.push_back({keyOf(c ? *c : nullptr), Call::Close, {}, 0});
        if (!c || !*c) return;
        delete *c;
        *c = nullptr;
        --r().open_;
    }
};

namespace {
constexpr AppletRequestTable kRecordingTable{
    RecordingCalls::open,   RecordingCalls::connect, RecordingCalls::disconnect,
    RecordingCalls::action, RecordingCalls::get,     RecordingCalls::put,
    RecordingCalls::diag,   RecordingCalls::close,
};
}  // namespace

RecordingRequests::RecordingRequests() : scope_(kRecordingTable) {
    current = this;
}

RecordingRequests::~RecordingRequests() {
    current = nullptr;
}

RecordingRequests& RecordingRequests::active() {
    return *current;
}

std::vector<Request> RecordingRequests::calls(const std::string& driverKey, Call call) const {
    std::vector<Request> out;
    for (const Request& q : log_)
        if (q.driverKey == driverKey && q.call == call) out.push_back(q);
    return out;
}

std::vector<uint16_t> RecordingRequests::putTypes(const std::string& driverKey) const {
    std::vector<uint16_t> out;
    for (const Request& q : calls(driverKey, Call::Put))
        if (q.record.size() > 1) out.push_back(q.record[1]);
    return out;
}

std::vector<uint16_t> RecordingRequests::lastPut(const std::string& driverKey,
                                                 uint16_t type) const {
    std::vector<uint16_t> out;
    for (const Request& q : calls(driverKey, Call::Put))
        if (q.record.size() > 1 && q.record[1] == type)
            out.assign(q.record.begin() + 2, q.record.end());
    return out;
}

}  // namespace applettest
