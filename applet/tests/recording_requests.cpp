/*
 * Stands in for the access library and sorts the requests by driver, using the key that open
 * stamps on each connection. Most requests go both into a common log and into their driver's own
 * call list. Answers come from that driver's script, queued results before the fixed ones or the
 * stored records. ListedAdapter puts it to use: it registers the test's driver under the key
 * before adding the adapter, so that the opening already finds it.
 */
#include "applet/tests/recording_requests.h"

#include <cstdio>

#include "adapter/lib/driver_connection.h"
#include "applet/store/adapter_list.h"

namespace applettest {

namespace {

// Not owned: set by the constructor and cleared by the destructor, so one instance may exist at a
// time.
RecordingRequests* current = nullptr;
constexpr uint32_t kBadArgument = 255;
constexpr uint32_t kNoConnection = 66;
constexpr uint16_t kChannelList = 0xFD10;

// Requests on a null connection are logged under the empty key.
std::string keyOf(const DriverConnection* c) {
    return c ? c->instanceKeyPath : "";
}

std::string hex(uint16_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v);
    return b;
}

// Takes the next scripted result, or the fallback once none is left: {5} with fallback 0 gives 5,
// then 0 from there on.
uint32_t next(std::deque<uint32_t>& results, uint32_t otherwise) {
    if (results.empty()) return otherwise;
    const uint32_t r = results.front();
    results.pop_front();
    return r;
}

}  // namespace

DriverAnswers::DriverAnswers() {
    // 0x1FFF has its low thirteen bits set.
    setWords(kChannelList, {0x1FFF});
}

// scope_ is the last member, so the maps and the log exist before the fake is installed and are
// destroyed after it is removed.
RecordingRequests::RecordingRequests() : scope_(*this) {
    current = this;
}

RecordingRequests::~RecordingRequests() {
    current = nullptr;
}

RecordingRequests& RecordingRequests::active() {
    return *current;
}

DriverAnswers& RecordingRequests::answersFor(const std::string& driverKey) {
    // A driver handed in by serve wins and must outlive its use here. Otherwise the first question
    // about a key creates default answers, and the reference stays valid as more keys are added.
    auto it = served_.find(driverKey);
    return it != served_.end() ? *it->second : answers_[driverKey];
}

void RecordingRequests::record(const DriverConnection* c, Call call, std::span<const uint16_t> ltv,
                               uint16_t code) {
    log_.push_back({keyOf(c), call, {ltv.begin(), ltv.end()}, code});
}

uint32_t RecordingRequests::open(std::string_view key, std::string_view,
                                 DriverConnection** connection) {
    const std::string driverKey(key);
    log_.push_back({driverKey, Call::Open, {}, 0});
    DriverAnswers& a = answersFor(driverKey);
    ++a.opens;
    a.calls.push_back("open");
    const uint32_t result = next(a.openResults, a.openResult);
    // Only this result yields no connection; another error still creates one, which counts as open
    // until it is closed.
    if (result == kNoConnection) {
        *connection = nullptr;
        return result;
    }
    auto* c = new DriverConnection;
    c->instanceKeyPath = driverKey;
    c->deviceName = a.deviceName;
    *connection = c;
    ++open_;
    return result;
}

uint32_t RecordingRequests::connect(DriverConnection* c) {
    record(c, Call::Connect);
    if (!c) return kBadArgument;
    return next(answersFor(keyOf(c)).connects, 0);
}

uint32_t RecordingRequests::disconnect(DriverConnection* c) {
    record(c, Call::Disconnect);
    return c ? 0 : kBadArgument;
}

uint32_t RecordingRequests::action(DriverConnection* c, uint16_t code) {
    record(c, Call::Action, {}, code);
    if (!c) return kBadArgument;
    DriverAnswers& a = answersFor(keyOf(c));
    a.calls.push_back("action " + std::to_string(code));
    return a.actionResult;
}

uint32_t RecordingRequests::getInfo(DriverConnection* c, std::span<uint16_t> ltv) {
    // Logged before the answer, which overwrites the same buffer, and before the check, so that
    // refused gets show up too.
    record(c, Call::Get, ltv);
    if (!c || ltv.size() < 2) return kBadArgument;
    DriverAnswers& a = answersFor(keyOf(c));
    const uint16_t type = ltv[1];
    a.calls.push_back("get " + hex(type));
    // A scripted 0 is used up and lets the normal answer follow.
    if (auto it = a.getResults.find(type); it != a.getResults.end())
        if (const uint32_t r = next(it->second, 0)) return r;
    auto as = a.answerAs.find(type);
    a.answerGet(ltv, as != a.answerAs.end() ? as->second : type);
    return 0;
}

uint32_t RecordingRequests::putInfo(DriverConnection* c, std::span<uint16_t> ltv) {
    record(c, Call::Put, ltv);
    if (!c || ltv.size() < 2) return kBadArgument;
    DriverAnswers& a = answersFor(keyOf(c));
    a.calls.push_back("put " + hex(ltv[1]));
    a.puts.emplace_back(ltv.begin(), ltv.end());
    return 0;
}

// Kept only with the driver: Call has no kind for diagnostic messages, so the common log doesn't
// show them.
uint32_t RecordingRequests::sendDiagMsg(DriverConnection* c, std::span<const uint8_t> message,
                                        uint16_t) {
    if (!c) return kBadArgument;
    DriverAnswers& a = answersFor(keyOf(c));
    a.calls.push_back("diag " + std::to_string(message.size()));
    a.frames.emplace_back(message.begin(), message.end());
    return 0;
}

void RecordingRequests::close(DriverConnection** c) {
    record(c ? *c : nullptr, Call::Close);
    // A close without a connection is in the common log but changes no count.
    if (!c || !*c) return;
    DriverAnswers& a = answersFor(keyOf(*c));
    ++a.closes;
    a.calls.push_back("close");
    delete *c;
    *c = nullptr;
    --open_;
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

// Each later match replaces the earlier one. A last put with no value words gives an empty result
// too, just like no put at all.
std::vector<uint16_t> RecordingRequests::lastPut(const std::string& driverKey,
                                                 uint16_t type) const {
    std::vector<uint16_t> out;
    for (const Request& q : calls(driverKey, Call::Put))
        if (q.record.size() > 1 && q.record[1] == type)
            out.assign(q.record.begin() + 2, q.record.end());
    return out;
}

namespace {
constexpr const char* kListedKey = "System\\CurrentControlSet\\Services\\Class\\Net\\0000";
}  // namespace

ListedAdapter::ListedAdapter(DriverAnswers& driver) {
    requests_.serve(kListedKey, driver);
    applet::AddAdapterRecord(kListedKey, "RQ630", 0);
    record_ = applet::FirstAdapter();
    applet::SetCurrentAdapter(record_);
    // Opening the adapter has already been counted and logged, so both start afresh for the test.
    driver.opens = 0;
    driver.calls.clear();
}

ListedAdapter::~ListedAdapter() {
    // Runs before requests_ is destroyed, so closes made while freeing still reach the fake.
    applet::FreeAdapterList();
}

void ListedAdapter::dropAdapter() {
    applet::SetCurrentAdapter(nullptr);
}

}  // namespace applettest
