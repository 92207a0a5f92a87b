// The simulated gateway modem as an exact peer: what it counts as a
// protocol violation, the answers it gives, its states on its timings, and
// each misbehaviour by name.
#include "sim/hb4100/hb4100.h"

#include <gtest/gtest.h>

#include <map>

#include "sim/air/scenario.h"

namespace {

using sim::air::ModemMisbehaviour;
using sim::hb4100::Hb4100;
using Bytes = std::vector<uint8_t>;

// The modem's address with its high byte first: discovery answers carry it as 7F 0A 0B 01.
constexpr uint32_t kAt = 0x7F0A0B01;
// Type 8, a 1, then the item ids 0x0311, 0x0315, 0x0317 and 0x0320, high byte first. Another id or
// a missing byte makes it a violation.
const Bytes kStatus = {0x08, 0x01, 0x03, 0x11, 0x03, 0x15, 0x03, 0x17, 0x03, 0x20};

// The one valid form: 116 bytes, all 0 after the first.
Bytes discovery() {
    Bytes d(116, 0);
    d[0] = 1;
    return d;
}

// A connect with settings: item 1 with two numbers, 2 with user and
// password, the addresses, a one-step script, and the final 0.
Bytes fullConnect() {
    // After the type 7 each item is {id, length, data}. Item 1 has length 6: a count and three
    // digits, then a count and one digit. In the script the low bits of 0x82 and 0x42 give the two
    // letters that follow.
    return {7, 1,  6,    3,   '1', '2',  '3',  1,   '9',                        // numbers
            2, 13, 4,    'u', 's', 'e',  'r',  3,   'p', 'w', 'd', 1, 0, 0, 0,  // user
            6, 4,  10,   0,   0,   5,    7,    4,   255, 255, 255, 0,           // address, mask
            8, 8,  10,   0,   0,   1,    10,   0,   0,   2,                     // DNS
            3, 8,  0x82, 'O', 'K', 0xC5, 0x42, 'A', 'T', 0,                     // script
            0};
}

// A modem on a hand-set clock: time stands still until a test assigns now. The modem's clock
// function holds this object's address, so a Fixture must stay where it was built.
struct Fixture {
    sched::Nanos now = 0;
    sim::air::ModemSetup setup;
    std::unique_ptr<Hb4100> modem;
    explicit Fixture(ModemMisbehaviour m = ModemMisbehaviour::None, std::string model = "HB-4100") {
        setup.name = "HB-Gateway";
        setup.model = std::move(model);
        setup.misbehave = m;
        modem = std::make_unique<Hb4100>(setup, kAt, [this] { return now; });
    }
    std::optional<Bytes> send(const Bytes& d) { return modem->receive(d); }
};

// The items of a status answer by id (the walk stops at a malformed one).
std::map<uint16_t, Bytes> items(const Bytes& a) {
    std::map<uint16_t, Bytes> out;
    // Skips the two leading bytes. The answer must have at least those two, or the unsigned
    // subtraction in the loop wraps around.
    size_t at = 2;
    while (a.size() - at >= 4) {
        // The length counts the two id bytes but not itself: a four-byte value has length 6 and
        // takes 8 bytes in all.
        const size_t l = size_t(a[at]) << 8 | a[at + 1];
        if (l < 2 || at + 2 + l > a.size()) break;
        // An id that comes twice keeps its last value.
        out[uint16_t(a[at + 2] << 8 | a[at + 3])] =
            Bytes(a.begin() + long(at) + 4, a.begin() + long(at + 2 + l));
        at += l + 2;
    }
    return out;
}

int stateOf(const Bytes& answer) {
    const auto it = items(answer);
    // Gives -1 when the state item is missing. An empty state value throws, so the case with odd
    // item sizes looks at the items directly.
    return it.count(0x0311) ? it.at(0x0311).at(0) : -1;
}

TEST(Hb4100, CountsEveryDatagramThatBreaksTheProtocol) {
    Bytes shortDiscovery = discovery();
    shortDiscovery.pop_back();
    Bytes dirtyDiscovery = discovery();
    dirtyDiscovery[50] = 1;
    Bytes noFinalZero = fullConnect();
    noFinalZero.pop_back();
    Bytes badLength = fullConnect();
    // Its true length is 6, so the seventh byte is the id of item 2.
    badLength[2] = 7;  // item 1 claims more than its strings
    Bytes letters = fullConnect();
    // Offset 4 is the first digit of the first number, after type, id, length and count.
    letters[4] = 'x';
    // Item 6 gives an address with no item 7 behind it; the DNS item, an empty script and the
    // final 0 are in order.
    Bytes noMask = {7, 6, 4, 0, 0, 0, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0};
    Bytes badStep = {
        7, 6, 4, 0, 0, 0, 0, 7, 4, 0, 0, 0,    0,   8,
        8, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0x81, 'O', 0};  // a step without timeout and send text
    using sim::hb4100::Violations;
    struct Case {
        const char* what;
        Bytes datagram;
        // A pointer to member lets each row name the counter it expects to move.
        uint32_t Violations::*counter;
    };
    const std::vector<Case> cases = {
        {"short discovery", shortDiscovery, &Violations::discovery},
        {"discovery with a byte set", dirtyDiscovery, &Violations::discovery},
        {"status with another item",
         {0x08, 0x01, 0x03, 0x11, 0x03, 0x15, 0x03, 0x17, 0x03, 0x21},
         &Violations::status},
        {"status cut", Bytes(kStatus.begin(), kStatus.end() - 1), &Violations::status},
        {"disconnect with a byte", {6, 0}, &Violations::disconnect},
        {"connect without its final 0", noFinalZero, &Violations::connect},
        {"connect item past its strings", badLength, &Violations::connect},
        {"connect number with a letter", letters, &Violations::connect},
        {"connect without the mask", noMask, &Violations::connect},
        {"connect with a cut script step", badStep, &Violations::connect},
        {"another type", {9, 1}, &Violations::unknown},
        {"empty", {}, &Violations::unknown},
    };
    // A new modem for each row: one in the row's own counter and one in total means that no other
    // counter moved.
    for (const Case& c : cases) {
        Fixture f;
        f.send(c.datagram);
        EXPECT_EQ(f.modem->violations().*c.counter, 1u) << c.what;
        EXPECT_EQ(f.modem->violations().total(), 1u) << c.what;
        // A datagram that breaks the protocol is still kept among the received ones.
        EXPECT_EQ(f.modem->received().back(), c.datagram) << c.what;
    }
    Fixture good;
    for (const Bytes& d : {discovery(), kStatus, Bytes{6}, Bytes{7}, fullConnect()}) good.send(d);
    EXPECT_EQ(good.modem->violations().total(), 0u);
    EXPECT_EQ(good.modem->received().size(), 5u);
    // The bare {7} and the full connect both count, though the clock never moved between them.
    EXPECT_EQ(good.modem->counts().connects, 2u);
}

TEST(Hb4100, AnswersDiscoveryWithItsAddressNameAndModel) {
    Fixture f;
    const auto a = f.send(discovery());
    ASSERT_TRUE(a);
    ASSERT_EQ(a->size(), 116u);
    EXPECT_EQ((*a)[0], 1);
    EXPECT_EQ((*a)[1], 1);
    // The address is at 44, the name at 48 and the model at 84. The name is read up to its zero
    // byte, the model as exactly seven characters.
    EXPECT_EQ(Bytes(a->begin() + 44, a->begin() + 48), (Bytes{0x7F, 0x0A, 0x0B, 0x01}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->data() + 48)), "HB-Gateway");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->data() + 84), 7), "HB-4100");
    // Disconnect and connect get no answer; their effect shows in the next status.
    EXPECT_FALSE(f.send({6}));
    EXPECT_FALSE(f.send({7}));
}

TEST(Hb4100, DialsConnectsAndHangsUpOnItsTimings) {
    Fixture f;
    // Each call asks the modem anew at the current time, so a state is seen only as of now.
    auto status = [&] { return *f.send(kStatus); };
    EXPECT_EQ(stateOf(status()), 1);
    f.send({7});
    // Pairs around each change: state 2 still holds at 1999 ms and 3 begins at exactly 2000; state
    // 4 begins at 4000, not later.
    const std::vector<std::pair<sched::Nanos, int>> timeline = {
        {sched::ms(1999), 2}, {sched::ms(2000), 3}, {sched::ms(3999), 3}, {sched::ms(4000), 4}};
    for (auto [at, state] : timeline) {
        f.now = at;
        EXPECT_EQ(stateOf(status()), state) << at;
    }
    const auto connected = items(status());
    // The speed is sent as text, not as a number.
    EXPECT_EQ(connected.at(0x0315), (Bytes{'9', '6', '0', '0'}));
    EXPECT_EQ(connected.at(0x0317), (Bytes{'o', 'n', 'l', 'i', 'n', 'e'}));
    // The request names only 0x0320, yet the answer carries the counters 0x0321 to 0x0326, four
    // bytes each.
    for (uint16_t id = 0x0321; id <= 0x0326; ++id) EXPECT_EQ(connected.at(id).size(), 4u) << id;
    EXPECT_EQ(connected.at(0x0323), (Bytes{0, 0, 0, 1}));  // connects
    f.send({7});                                           // connected already: nothing changes
    f.now = sched::seconds(10);
    f.send({6});
    // Hanging up takes a second: state 5 at 10 s with the speed already "0", state 1 again at 11
    // s.
    EXPECT_EQ(stateOf(status()), 5);
    EXPECT_EQ(items(status()).at(0x0315), (Bytes{'0'}));
    f.now = sched::seconds(11);
    EXPECT_EQ(stateOf(status()), 1);
    f.send({6});  // idle: nothing to hang up
    EXPECT_EQ(stateOf(status()), 1);
}

TEST(Hb4100, MisbehavesByName) {
    using M = ModemMisbehaviour;
    struct Case {
        M m;
        // Gets both answers, so one row can check either or both; lambdas leave the one they
        // ignore unnamed.
        std::function<void(const std::optional<Bytes>& discovery,
                           const std::optional<Bytes>& status)>
            check;
    };
    const std::vector<Case> cases = {
        {M::Silent,
         [](auto& d, auto& s) {
             EXPECT_FALSE(d);
             EXPECT_FALSE(s);
         }},
        {M::WrongSender, [](auto& d, auto&) { EXPECT_EQ((*d)[47], 0x02); }},
        {M::Short,
         [](auto& d, auto& s) {
             // One byte less than a whole discovery answer, and a status of nothing but its two
             // leading bytes.
             EXPECT_EQ(d->size(), 115u);
             EXPECT_EQ(s->size(), 2u);
         }},
        {M::Overlong,
         [](auto& d, auto& s) {
             EXPECT_EQ(d->size(), 1600u);
             EXPECT_EQ(s->size(), 1600u);
         }},
        {M::ItemUnder2, [](auto&, auto& s) { EXPECT_EQ((*s)[2] << 8 | (*s)[3], 1); }},
        {M::ItemPastEnd,
         [](auto&, auto& s) { EXPECT_GT(((*s)[2] << 8 | (*s)[3]) + 4, int(s->size())); }},
        {M::ItemSizes,
         [](auto&, auto& s) {
             // The lengths still agree with the data here, so the walk reaches each item; it is
             // the value sizes that are wrong, such as 3 bytes where a counter has 4.
             const auto it = items(*s);
             EXPECT_EQ(it.at(0x0311).size(), 0u);
             EXPECT_EQ(it.at(0x0315).size(), 12u);
             EXPECT_EQ(it.at(0x0321).size(), 3u);
         }},
        {M::BadState, [](auto&, auto& s) { EXPECT_EQ(stateOf(*s), 9); }},
        {M::WrongType,
         [](auto& d, auto& s) {
             // Byte 1 is 1 in a proper discovery answer.
             EXPECT_EQ((*d)[1], 2);
             EXPECT_EQ((*s)[1], 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sim::air::misbehaviourName(c.m));
        Fixture f(c.m);
        const auto d = f.send(discovery());
        const auto s = f.send(kStatus);
        // A silent modem gives no answers to assert on; the other checks dereference them.
        if (c.m != M::Silent) {
            ASSERT_TRUE(d && s);
        }
        c.check(d, s);
    }
    // The model in the answer follows the setup, not a constant.
    Fixture other(M::None, "HB-3000");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(other.send(discovery())->data() + 84), 7),
              "HB-3000");
}

TEST(Hb4100, ModemSectionsParseStrictlyAndRoundTrip) {
    const auto parsed = sim::air::parseScenario(
        "[modem]\nname = HB-Gateway\naddress = 1\nspeed = 19200\ndial-time = 3s\n"
        "connect-time = 500ms\nhangup-time = 1\nmisbehave = bad-state\n"
        "[modem]\nname = Other\nmodel = HB-3000\naddress = 7\n");
    // The lines below dereference the scenario, so a failed parse has to stop the test here.
    ASSERT_TRUE(parsed.scenario) << parsed.error;
    const auto& m = parsed.scenario->modems;
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].speed, 19200u);
    EXPECT_EQ(m[0].dialTime, sched::seconds(3));
    EXPECT_EQ(m[0].connectTime, sched::ms(500));
    EXPECT_EQ(m[0].misbehave, ModemMisbehaviour::BadState);
    // The second section leaves out speed, times and misbehaviour, which shows that they are
    // optional.
    EXPECT_EQ(m[1].model, "HB-3000");
    EXPECT_EQ(m[1].host, 7);
    // Formatting, parsing and formatting again has to give the same text.
    const auto again = sim::air::parseScenario(sim::air::formatScenario(*parsed.scenario));
    ASSERT_TRUE(again.scenario) << again.error;
    EXPECT_EQ(sim::air::formatScenario(*again.scenario),
              sim::air::formatScenario(*parsed.scenario));

    // The first name has 36 characters, which would fill the bytes 48 to 83 of a discovery answer
    // and leave no room for its zero byte. The others are a model of eight characters, the
    // addresses 0 and 255, unknown values and keys, a missing name, and two sections that both
    // leave out the address.
    for (const char* bad :
         {"[modem]\nname = 123456789012345678901234567890123456\n",
          "[modem]\nname = x\nmodel = HB-41000\n", "[modem]\nname = x\naddress = 0\n",
          "[modem]\nname = x\naddress = 255\n", "[modem]\nname = x\nmisbehave = rude\n",
          "[modem]\nname = x\ncolour = red\n", "[modem]\nspeed = 1\n",
          "[modem]\nname = a\n[modem]\nname = b\n"}) {
        const auto r = sim::air::parseScenario(bad);
        EXPECT_FALSE(r.scenario) << bad;
        // A refusal must also say why.
        EXPECT_FALSE(r.error.empty()) << bad;
    }
}

}  // namespace
