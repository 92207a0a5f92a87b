// Pushing a profile to the adapters: the records in order with their
// values, the network names and the key text as the driver gets them, and
// how a driver that is away, busy or answers short is handled.
#include "adapter/shared/wep_record.h"
#include "applet/applet_state.h"
#include "applet/store/adapter_list.h"
#include "applet/store/driver_status.h"
#include "applet/store/profiles.h"
#include "applet/tests/applet_fixture.h"
#include "base/words.h"
#include "testing/case_names.h"
#include "testing/driver_records.h"

namespace applettest {
namespace {

using namespace win32;

// The key text as the driver gets it, in a vector of fixed size, so that words the text does not
// fill are compared as zeros.
std::vector<uint16_t> textWords(std::string_view text) {
    std::vector<uint16_t> words(51, 0);
    bytes::packText(text, words);
    return words;
}

// Compares the whole list of record types, so a record added, dropped or moved in the push fails
// here. The settings 6, 3, 2 and 500 differ, which ties OwnChannel, PortType, SystemScale and
// RTSThreshold to the records 0xFC03, 0xFC00, 0xFC06 and 0xFC83.
TEST_F(AppletTest, PushSendsTheTwelveRecordsThenApply) {
    const std::string key = addAdapter(0);
    storeProfile(1, "office",
                 {{"OwnChannel", 6},
                  {"PortType", 3},
                  {"SystemScale", 2},
                  {"RTSThreshold", 500},
                  {"PMEnabled", 1},
                  {"MicroWaveRobustness", 1},
                  {"CreateIBSS", 1},
                  {"APMode", 1}},
                 {{"DesiredSSID", "tarnet-office"}, {"OwnSSID", "own"}});
    // Drops what the setup logged, so that the checks below see only the list being built and the
    // activation.
    requests_.clear();
    int result = 0;
    withList([&](applet::AdapterRecord* a) { result = applet::ActivateCurrentProfile(a); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(requests_.putTypes(key),
              (std::vector<uint16_t>{0xFC03, 0xFC00, 0xFC06, 0xFC83, 0xFC09, 0xFC25, 0xFC81, 0xFC02,
                                     0xFC04, 0x0900, 0x0901, 0x0902}));
    // The nine records of a single word; the two names and the key text are checked on their own
    // below.
    const std::vector<std::pair<uint16_t, uint16_t>> words{{0xFC03, 6},   {0xFC00, 3}, {0xFC06, 2},
                                                           {0xFC83, 500}, {0xFC09, 1}, {0xFC25, 1},
                                                           {0xFC81, 1},   {0x0901, 1}, {0x0902, 1}};
    for (const auto& [type, value] : words)
        EXPECT_EQ(requests_.lastPut(key, type), std::vector<uint16_t>{value}) << std::hex << type;
    EXPECT_EQ(requests_.lastPut(key, 0xFC02), fakes::countedStringWords("tarnet-office"));
    EXPECT_EQ(requests_.lastPut(key, 0xFC04), fakes::countedStringWords("own"));
    // The stored profile has no Encryption value, so the built-in default text is what must
    // arrive.
    EXPECT_EQ(requests_.lastPut(key, 0x0900), textWords(defaultEncryptionText()));
    const auto actions = requests_.calls(key, Call::Action);
    // An assertion rather than an expectation, because the next check reads the first element.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].action, 0x80);
    // Connect, puts, apply, disconnect: the last call before the close.
    std::vector<Call> order;
    // Puts are left out, since their order is already checked. Of the two connections that remain,
    // the first only reads from the driver and the second carries the push.
    for (const Request& q : requests_.log())
        if (q.driverKey == key && q.call != Call::Put) order.push_back(q.call);
    EXPECT_EQ(order,
              (std::vector<Call>{Call::Open, Call::Connect, Call::Get, Call::Disconnect,
                                 Call::Connect, Call::Action, Call::Disconnect, Call::Close}));
}

// A stored network name and access point mode, with the words the driver should receive for them.
struct NameCase {
    const char* name;
    const char* desired;
    uint32_t apMode;
    std::vector<uint16_t> sentName;
    uint16_t sentApMode;
};

class PushedValues : public AppletTest, public ::testing::WithParamInterface<NameCase> {};

// Goes through smConfigure instead of calling the activation directly, so the whole way from the
// stored values to the driver is covered.
TEST_P(PushedValues, GoAsTheDriverTakesThem) {
    const std::string key = addAdapter(0);
    storeProfile(1, "p", {{"APMode", GetParam().apMode}}, {{"DesiredSSID", GetParam().desired}});
    EXPECT_EQ(smConfigure(0x201), 0);
    EXPECT_EQ(requests_.lastPut(key, 0xFC02), GetParam().sentName);
    EXPECT_EQ(requests_.lastPut(key, 0x0901), std::vector<uint16_t>{GetParam().sentApMode});
}

// "ANY" and "any" are sent as an empty name, but "Any" is an ordinary name. An APMode of 5 is sent
// as 0, while 1 goes through as 1. The name of 40 characters arrives as its first 32, the limit in
// kNetworkNameMax.
INSTANTIATE_TEST_SUITE_P(
    Names, PushedValues,
    ::testing::Values(NameCase{"AnyInCapitals", "ANY", 0, fakes::countedStringWords(""), 0},
                      NameCase{"AnyInSmallLetters", "any", 0, fakes::countedStringWords(""), 0},
                      NameCase{"AnyMixedCase", "Any", 0, fakes::countedStringWords("Any"), 0},
                      NameCase{"ApModeFive", "net", 5, fakes::countedStringWords("net"), 0},
                      NameCase{"ApModeOne", "net", 1, fakes::countedStringWords("net"), 1},
                      NameCase{"FortyCharacters", "0123456789012345678901234567890123456789", 0,
                               fakes::countedStringWords("01234567890123456789012345678901"), 0}),
    tarnet::testing::byCaseName);

// The default replaces an unusable key text only on its way to the driver; the stored text must
// stay as it was.
TEST_F(AppletTest, ShortKeyTextSendsTheDefaultRecordAndLeavesTheRegistry) {
    const std::string key = addAdapter(0);
    storeProfile(1, "p", {}, {{"Encryption", "short"}});
    EXPECT_EQ(smConfigure(0x201), 0);
    EXPECT_EQ(requests_.lastPut(key, 0x0900), textWords(defaultEncryptionText()));
    EXPECT_EQ(text(std::string(kStore) + "\\Config01", "Encryption"), "short");
}

// A failing open makes the first adapter absent but keeps it in the list. Its driver key must
// still be written, while the twelve records go to the second adapter alone.
TEST_F(AppletTest, OnlyThePresentAdapterIsPushedButBothKeysAreWritten) {
    const std::string first = addAdapter(0);
    const std::string second = addAdapter(1);
    // Set before the list is built, because that is when an adapter is opened and found present or
    // absent.
    requests_.answersFor(first).openResult = 66;
    storeProfile(1, "p", {{"OwnChannel", 4}});
    EXPECT_EQ(smConfigure(0x201), 0);
    EXPECT_EQ(number(first, "OwnChannel"), 4u);
    EXPECT_EQ(number(second, "OwnChannel"), 4u);
    EXPECT_TRUE(requests_.putTypes(first).empty());
    EXPECT_EQ(requests_.putTypes(second).size(), 12u);
}

// An absent adapter is no failure: the result stays 1, the driver key is marked configured, and no
// connection is even tried.
TEST_F(AppletTest, WithNoAdapterPresentActivationWritesTheRegistryAndSucceeds) {
    const std::string key = addAdapter(0);
    requests_.answersFor(key).openResult = 66;
    storeProfile(1, "p", {{"OwnChannel", 7}});
    int result = 0;
    withList([&](applet::AdapterRecord* a) { result = applet::ActivateCurrentProfile(a); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(number(key, "OwnChannel"), 7u);
    EXPECT_EQ(number(key, "Configured"), 1u);
    EXPECT_TRUE(requests_.calls(key, Call::Connect).empty());
}

// The results for successive connects, the driver's answer, and what should come of them. Once the
// listed results are used up, a connect succeeds. The answer's leading count includes the type
// word, so 2 means one value follows.
struct StatusCase {
    const char* name;
    std::vector<uint32_t> connects;
    std::vector<uint16_t> answer;
    uint32_t reachable;
    uint16_t mask;
    size_t connectCalls;
    size_t disconnectCalls;
};

class DriverStatusRead : public AppletTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(DriverStatusRead, GivesReachableAndChannels) {
    const StatusCase& c = GetParam();
    const std::string key = addAdapter(0);
    DriverAnswers& a = requests_.answersFor(key);
    // No case expects these starting values, so a callback that never ran would fail the checks.
    uint32_t reachable = 9;
    uint16_t mask = 0;
    sched::Nanos took = 0;
    withList([&](applet::AdapterRecord* r) {
        const sched::Nanos start = sched::Scheduler::currentOrNull()->now();
        requests_.clear();
        // Set inside the callback because building the list connects to the driver too and would
        // use up the queued results. The log is cleared just before for the same reason: the
        // counts are to cover this one read.
        a.connects.assign(c.connects.begin(), c.connects.end());
        a.records[0xFD10] = c.answer;
        applet::ReadDriverStatus(r);
        took = sched::Scheduler::currentOrNull()->now() - start;
        reachable = r->profile.reachable;
        mask = r->profile.channelMask;
    });
    EXPECT_EQ(reachable, c.reachable);
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(requests_.calls(key, Call::Connect).size(), c.connectCalls);
    EXPECT_EQ(requests_.calls(key, Call::Disconnect).size(), c.disconnectCalls);
    // Only the case refused at every try has its waiting time checked; all five tries together
    // must take exactly 400 ms on the scheduler's clock.
    if (c.connectCalls == 5) {
        EXPECT_EQ(took, sched::ms(400));
    }
}

// Result 68 is tried again, up to five times, while 66 ends at the first try. With 68 twice, the
// third connect succeeds, which gives three connects and one disconnect. A short answer still
// leaves the adapter reachable, since the connect worked, and only the channels fall back to
// 0x7FF.
INSTANTIATE_TEST_SUITE_P(
    Answers, DriverStatusRead,
    ::testing::Values(
        StatusCase{"TheAdaptersList", {}, {2, 0xFD10, 0x1FFF}, 1, 0x1FFF, 1, 1},
        // A short answer counts as no answer.
        StatusCase{"ShortAnswer", {}, {1, 0xFD10}, 1, 0x7FF, 1, 1},
        StatusCase{"EmptyAnswer", {}, {0, 0xFD10}, 1, 0x7FF, 1, 1},
        StatusCase{"InUseTwiceThenFree", {68, 68}, {2, 0xFD10, 0x3FFF}, 1, 0x3FFF, 3, 1},
        // No disconnect of the holder's connection.
        StatusCase{"InUseAtEveryTry", {68, 68, 68, 68, 68}, {2, 0xFD10, 0x3FFF}, 0, 0x7FF, 5, 0},
        // Any other refusal ends at once.
        StatusCase{"NoDriver", {66}, {2, 0xFD10, 0x3FFF}, 0, 0x7FF, 1, 0}),
    tarnet::testing::byCaseName);

// The stored channel is 3, so reading 10 shows that the defaults replaced it. The result is still
// 1, which shows that loading them leaves the driver's variant and version in place.
TEST_F(AppletTest, IdentityCheckOnAnUnconfiguredRecordLoadsTheDefaultsFirst) {
    int identity = 0;
    uint32_t channel = 0;
    addAdapter(0);
    storeProfile(1, "p", {{"OwnChannel", 3}});
    withList([&](applet::AdapterRecord* r) {
        r->profile.Configured = 0;
        identity = applet::CheckDriverIdentity(r);
        channel = r->profile.OwnChannel;
        EXPECT_EQ(applet::CheckDriverIdentity(nullptr), 3);
    });
    EXPECT_EQ(identity, 1);
    EXPECT_EQ(channel, 10u);
}

}  // namespace
}  // namespace applettest
