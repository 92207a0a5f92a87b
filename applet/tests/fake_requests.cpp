/*
 * Plain functions stand in for the driver requests and are gathered in one table, which
 * FakeDriverScope installs while it lives. They share the test's FakeDriver through a single
 * pointer, so one scope may exist at a time. A get is settled in order: a scripted error for its
 * type, then the message queue or the stored records. The scope sets the pointer before it lists
 * its adapter, because the opening already runs through these functions.
 */
#include "applet/tests/fake_requests.h"

#include <algorithm>
#include <cstdio>

#include "applet/store/adapter_list.h"

namespace statustest {

namespace {

// Borrowed from the live FakeDriverScope and null outside one, when no fake request may be made.
FakeDriver* gDriver = nullptr;

std::string hex(uint16_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v);
    return b;
}

// Answers as the library does: the length word as the driver wrote it, and
// as many words as both lengths allow.
void answer(std::span<uint16_t> ltv, uint16_t type, const std::vector<uint16_t>* value) {
    // The length counts the type word, so a three-word value has length 4. If the caller's length
    // word is 2, two words are copied, the type and one value word, yet ltv[0] becomes 4 and shows
    // that more was there. A missing record gives length 0 and leaves the rest of the buffer as it
    // was.
    const uint16_t length = value ? static_cast<uint16_t>(value->size() + 1) : 0;
    const size_t words = std::min<size_t>(ltv[0], length);
    ltv[0] = length;
    if (words >= 1) ltv[1] = type;
    for (size_t i = 0; i + 1 < words && i < value->size(); ++i) ltv[2 + i] = (*value)[i];
}

uint32_t fakeOpen(std::string_view, std::string_view, DriverConnection** c) {
    ++gDriver->opens;
    gDriver->log.push_back("open");
    uint32_t r = 0;
    if (!gDriver->openResults.empty()) {
        // Each open uses up one scripted result. Only 66 withholds the connection; another nonzero
        // result still hands one out, which fakeClose has to delete.
        r = gDriver->openResults.front();
        gDriver->openResults.pop_front();
    }
    *c = r == 66 ? nullptr : new DriverConnection;
    return r;
}

uint32_t fakeGet(DriverConnection* c, std::span<uint16_t> ltv) {
    if (!c) return 255;
    const uint16_t type = ltv[1];
    gDriver->log.push_back("get " + hex(type));
    if (auto it = gDriver->getResults.find(type);
        it != gDriver->getResults.end() && !it->second.empty()) {
        // A scripted 0 is used up as well and falls through to the normal answer, so {0, 5} lets
        // the first get succeed and fails the second with 5.
        const uint32_t r = it->second.front();
        it->second.pop_front();
        if (r) return r;
    }
    if (type == 0x0820) {
        // An empty queue is a success with length 1: the type word and no value.
        if (gDriver->queue.empty()) {
            ltv[0] = 1;
            ltv[1] = 0x0820;
            return 0;
        }
        std::vector<uint16_t> rec = gDriver->queue.front();
        gDriver->queue.pop_front();
        std::vector<uint16_t> value(rec.begin() + 2, rec.end());
        const uint16_t claimed = rec[0];
        // The copy goes by the record's real size and thus stays inside it; the claimed length
        // replaces the real one only afterwards.
        answer(ltv, rec[1], &value);
        ltv[0] = claimed;  // a record may lie about its length
        return 0;
    }
    // The other type's record is looked up too, and its type is written into the answer if that
    // record exists.
    const uint16_t as = gDriver->answerAs.count(type) ? gDriver->answerAs[type] : type;
    auto it = gDriver->records.find(as);
    answer(ltv, as, it == gDriver->records.end() ? nullptr : &it->second);
    return 0;
}

uint32_t fakePut(DriverConnection* c, std::span<uint16_t> ltv) {
    if (!c) return 255;
    gDriver->log.push_back("put " + hex(ltv[1]));
    gDriver->puts.emplace_back(ltv.begin(), ltv.end());
    return 0;
}

uint32_t fakeAction(DriverConnection* c, uint16_t code) {
    if (!c) return 255;
    gDriver->log.push_back("action " + std::to_string(code));
    return gDriver->actionResult;
}

uint32_t fakeDiag(DriverConnection* c, std::span<const uint8_t> m, uint16_t type) {
    if (!c) return 255;
    gDriver->log.push_back("diag " + std::to_string(m.size()));
    return 0;
}

void fakeClose(DriverConnection** c) {
    ++gDriver->closes;
    gDriver->log.push_back("close");
    delete *c;
    *c = nullptr;
}

// The table's connect and disconnect are not the device's business.
uint32_t fakeNotUsed(DriverConnection*) {
    return 255;
}

const AppletRequestTable kFake{fakeOpen, fakeNotUsed, fakeNotUsed, fakeAction,
                               fakeGet,  fakePut,     fakeDiag,    fakeClose};

}  // namespace

// Entries must match whole: "get 0820" is counted, a bare "get" is not.
int FakeDriver::count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

FakeDriverScope::FakeDriverScope(FakeDriver& driver) : table_(kFake) {
    gDriver = &driver;
    // One listed adapter, opened through the fake; the count starts afterwards.
    applet::AddAdapterRecord("System\\CurrentControlSet\\Services\\Class\\Net\\0000", "RQ630", 0);
    record_ = applet::FirstAdapter();
    applet::SetCurrentAdapter(record_);
    driver.opens = 0;
    driver.log.clear();
}

FakeDriverScope::~FakeDriverScope() {
    // The pointer is still set and the table still installed here, so a close made while the list
    // is freed reaches fakeClose.
    applet::FreeAdapterList();
    gDriver = nullptr;
}

void FakeDriverScope::dropAdapter() {
    applet::SetCurrentAdapter(nullptr);
}

}  // namespace statustest
