// The gateway modem's datagrams and list, without a network: the answers
// the monitor takes and the ones it refuses, the connect request with its
// limits, and the list with its file.
#include <gtest/gtest.h>

#include <cstring>

#include "monitor/modem/modem_list.h"
#include "monitor/modem/modem_protocol.h"
#include "monitor/modem/modem_socket.h"
#include "monitor/tests/machine_file.h"
#include "platform/tests/temp_machine.h"

namespace monitor::modem {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kModem = 0x7F010201;

// Builds a discovery answer of the minimum 116 bytes. The offsets are those of ModemEntry plus 2,
// because an entry leaves out the two leading type bytes: address 42 becomes 44, name 46 becomes
// 48, model 82 becomes 84. The claimed address can differ from the sender a test passes along.
Bytes answer(const std::string& name, uint32_t claimed = kModem, const char* model = "HB-4100") {
    Bytes a(116, 0);
    a[0] = a[1] = 1;
    for (int i = 0; i < 4; ++i) a[44 + i] = uint8_t(claimed >> (24 - 8 * i));
    std::memcpy(a.data() + 48, name.data(), std::min<size_t>(name.size(), 36));
    std::memcpy(a.data() + 84, model, std::strlen(model));
    return a;
}

// The length on the wire counts the two id bytes and the data, not itself: item(0x0311, {4}) gives
// 00 03 03 11 04. An explicit length replaces the computed one, so that a test can build a header
// that disagrees with its data.
Bytes item(uint16_t id, Bytes data, int length = -1) {
    const int l = length < 0 ? int(data.size()) + 2 : length;
    Bytes b;
    b.reserve(4 + data.size());
    for (uint8_t v : {uint8_t(l >> 8), uint8_t(l), uint8_t(id >> 8), uint8_t(id)}) b.push_back(v);
    for (uint8_t v : data) b.push_back(v);
    return b;
}

Bytes status(std::initializer_list<Bytes> items) {
    Bytes b = {8, 2};
    for (const Bytes& i : items) b.insert(b.end(), i.begin(), i.end());
    return b;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(ModemAnswers, ADiscoveryAnswerCountsOnlyWholeAndFromTheAddressItCarries) {
    const auto e = ReadDiscoveryAnswer(answer("HB-Gateway"), kModem, 77);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->address(), kModem);
    EXPECT_EQ(e->name(), "HB-Gateway");
    EXPECT_EQ(e->kind, kKindHb4100);
    EXPECT_EQ(e->answered, 1);
    EXPECT_EQ(e->time, 77);
    EXPECT_EQ(ReadDiscoveryAnswer(answer("x", kModem, "HB-3000"), kModem, 0)->kind, kKindOther);

    // 115 bytes, one short of the minimum.
    Bytes cut = answer("HB-Gateway");
    cut.pop_back();
    Bytes wrongSecond = answer("HB-Gateway");
    wrongSecond[1] = 2;
    EXPECT_FALSE(ReadDiscoveryAnswer(cut, kModem, 0));
    EXPECT_FALSE(ReadDiscoveryAnswer(wrongSecond, kModem, 0));
    // The answer carries kModem + 1 but comes from kModem.
    EXPECT_FALSE(ReadDiscoveryAnswer(answer("HB-Gateway", kModem + 1), kModem, 0));
    // A name filling its field ends there, before the model.
    const auto full = ReadDiscoveryAnswer(answer(std::string(40, 'N')), kModem, 0);
    EXPECT_EQ(full->name(), std::string(36, 'N'));
}

TEST(ModemAnswers, TheStatusWalkTakesWellFormedItemsAndStopsAtABrokenOne) {
    const Bytes counter = {0, 0, 1, 2};
    struct Case {
        const char* what;
        Bytes datagram;
        std::optional<int> state, speed;
        std::optional<std::string> text;
        std::optional<uint32_t> counter1;
    };
    // Each row lists the datagram, then the expected state, speed, text and first counter; {}
    // means the field must stay empty. The counter bytes 0, 0, 1, 2 read most significant first as
    // 0x102. In the row "past the end" the header claims 64 bytes where 3 follow it, and the 4
    // that is there must not be taken.
    const std::vector<Case> cases = {
        {"connected at 9600",
         status({item(0x0311, {4}), item(0x0315, text("9600")), item(0x0317, text("online")),
                 item(0x0321, counter)}),
         4, 9600, "online", 0x102},
        {"unknown state reads 0", status({item(0x0311, {9})}), 0, {}, {}, {}},
        {"an unknown item is skipped",
         status({item(0x0400, {1, 2, 3}), item(0x0311, {2})}),
         2,
         {},
         {},
         {}},
        {"length below 2 stops", status({item(0x0311, {}, 1), item(0x0311, {4})}), {}, {}, {}, {}},
        {"past the end stops", status({item(0x0311, {4}, 0x40)}), {}, {}, {}, {}},
        {"a state without data is not taken", status({item(0x0311, {})}), {}, {}, {}, {}},
        {"a counter of 3 bytes is not taken", status({item(0x0321, {0, 0, 1})}), {}, {}, {}, {}},
        {"12 digits are not a speed", status({item(0x0315, text("123456789012"))}), {}, {}, {}, {}},
        {"past int is not a speed", status({item(0x0315, text("99999999999"))}), {}, {}, {}, {}},
        {"text kept to 19",
         status({item(0x0317, text("abcdefghijklmnopqrstuvwxyz"))}),
         {},
         {},
         "abcdefghijklmnopqrs",
         {}},
        {"a header cut short stops", status({item(0x0311, {3}), Bytes{0, 3, 3}}), 3, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto got = ReadStatusAnswer(c.datagram);
        // A broken item ends the walk but does not refuse the datagram: the result exists, with
        // whatever was read before the break.
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->state, c.state) << c.what;
        EXPECT_EQ(got->speed, c.speed) << c.what;
        EXPECT_EQ(got->text, c.text) << c.what;
        EXPECT_EQ(got->counters[0], c.counter1) << c.what;
    }
    // Refused as a whole: a header without items, a wrong second byte and a wrong type, the last
    // two with a well-formed state item behind them.
    for (const Bytes& other :
         {Bytes{8, 2}, Bytes{8, 1, 0, 3, 3, 0x11, 4}, Bytes{9, 2, 0, 3, 3, 0x11, 4}})
        EXPECT_FALSE(ReadStatusAnswer(other));
}

TEST(ModemRequests, FixedRequestsAreTheModemsBytes) {
    Bytes discovery(116, 0);
    discovery[0] = 1;
    EXPECT_EQ(DiscoveryRequest(), discovery);
    // After 8, 1 come the ids asked for, two bytes each: 0x0311, 0x0315, 0x0317 and 0x0320.
    EXPECT_EQ(StatusRequest(), (Bytes{8, 1, 3, 0x11, 3, 0x15, 3, 0x17, 3, 0x20}));
    EXPECT_EQ(DisconnectRequest(), Bytes{6});
    EXPECT_EQ(EncodeConnect(nullptr), Bytes{7});
}

template <size_t N>
void put(std::array<char, N>& field, const std::string& s) {
    // Clearing the field first ends the text with a zero, provided that s is shorter than N; a
    // text of N or more fills the field and leaves no terminator.
    field.fill(0);
    std::memcpy(field.data(), s.data(), std::min(s.size(), N));
}

// Every optional part is present, so a test can change one field and know the rest still encodes.
// The phone numbers hold spaces, dashes and brackets on purpose, since only their digits may reach
// the request.
ModemDialSettings fullSettings() {
    ModemDialSettings s;
    put(s.phone1, "0 30-123");
    put(s.phone2, "(9)");
    put(s.user, "user");
    put(s.password, "pwd");
    put(s.scriptPath, "C:\\dial.txt");
    s.address = 0x0A000005;
    s.mask = 0xFFFFFF00;
    s.dns1 = 0x0A000001;
    s.dns2 = 0x0A000002;
    s.dnsFlag = s.addressFlag = s.scriptFlag = 1;
    return s;
}

TEST(ModemRequests, AConnectWithSettingsCarriesEveryItemInOrder) {
    const std::string script = "CONNECT,5,<USERNAME>^M\nlogin\n,3,skipped\nPass,10\n";
    // The cast makes the temporary an lvalue whose address can be taken; it lives until the end of
    // this statement, and the returned bytes are a vector of their own.
    const auto got = EncodeConnect(&(const ModemDialSettings&)fullSettings(), script);
    ASSERT_TRUE(got);
    // Each step is the expected text, the timeout and the text to send, with the length or number
    // in the low six bits: 0x80 + 7 for CONNECT, 0xC0 + 5 for the timeout, 0x40 + 5 for "user" and
    // the line feed made from ^M. A missing timeout or sent text gives 0xC0 or 0x40, and the line
    // without an expected text adds no step.
    const Bytes steps = {0x87, 'C',  'O',  'N',  'N',  'E',  'C', 'T', 0xC5, 0x45,
                         'u',  's',  'e',  'r',  '\n', 0x85, 'l', 'o', 'g',  'i',
                         'n',  0xC0, 0x40, 0x84, 'P',  'a',  's', 's', 0xCA, 0x40};
    // After the 7 each item is an id, a length and its data. Item 1 is 9 long: a count of 6, six
    // digits, a count of 1 and one digit. Item 2 is 13 long: 1 + 4 for the user, 1 + 3 for the
    // password and four more bytes. Item 3 counts the 30 bytes of steps and one zero, 31.
    Bytes want = {7,   1,   9,
                  6,   '0', '3',
                  '0', '1', '2',
                  '3', 1,   '9',
                  2,   13,  4,
                  'u', 's', 'e',
                  'r', 3,   'p',
                  'w', 'd', 1,
                  0,   0,   0,
                  6,   4,   10,
                  0,   0,   5,
                  7,   4,   255,
                  255, 255, 0,
                  8,   8,   10,
                  0,   0,   1,
                  10,  0,   0,
                  2,   3,   uint8_t(steps.size() + 1)};
    want.insert(want.end(), steps.begin(), steps.end());
    // The first zero ends the steps and belongs to item 3; the second ends the request.
    want.push_back(0);
    want.push_back(0);
    EXPECT_EQ(*got, want);

    // Flags off: zero addresses, no script; no user and no number: no items 1 and 2.
    ModemDialSettings bare;
    // Item 3 is sent even without a script, with a length of 1 for its closing zero. The script
    // text is passed in but ignored, because scriptFlag is 0.
    EXPECT_EQ(*EncodeConnect(&bare, script), (Bytes{7, 6, 4, 0, 0, 0, 0, 7, 4, 0, 0, 0, 0, 8,
                                                    8, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0}));
}

TEST(ModemRequests, WhatWouldNotFitIsNotEncoded) {
    struct Case {
        const char* what;
        std::function<void(ModemDialSettings&)> change;
        std::string script;
    };
    // One byte more than the six bits of a step's length can hold.
    const std::string longText(64, 'x');
    const std::vector<Case> cases = {
        {"an expected text over 63", [](auto&) {}, longText + ",1,a\n"},
        {"a sent text over 63", [](auto&) {}, "a,1," + longText + "\n"},
        {"a sent text grown over 63 by the password",
         [](auto& s) { put(s.password, std::string(62, 'p')); }, "a,1,xx<PASSWORD>\n"},
        {"a timeout of 64", [](auto&) {}, "a,64,b\n"},
        {"a timeout that is no number", [](auto&) {}, "a,x,b\n"},
        {"steps over 255 bytes", [](auto&) {},
         [] {
             // Each line makes 1 + 60 + 1 + 1 = 63 bytes of steps, so five make 315, more than
             // item 3's single length byte can state.
             std::string s;
             for (int i = 0; i < 5; ++i) s += std::string(60, 'e') + ",1\n";
             return s;
         }()},
        {"a request over 256 bytes", [](auto& s) { put(s.password, std::string(65, 'p')); },
         [] {
             // These steps take 3 * 53 = 159 bytes and fit item 3. Only together with the 65-byte
             // password does the request reach 274 bytes; with the usual "pwd" it would be 212.
             std::string s;
             for (int i = 0; i < 3; ++i) s += std::string(50, 'e') + ",1\n";
             return s;
         }()},
    };
    for (const Case& c : cases) {
        ModemDialSettings s = fullSettings();
        c.change(s);
        EXPECT_FALSE(EncodeConnect(&s, c.script)) << c.what;
    }
    ModemDialSettings s = fullSettings();
    // All three limits at once, to show that 63 itself is still accepted.
    EXPECT_TRUE(EncodeConnect(&s, std::string(63, 'e') + ",63," + std::string(63, 's') + "\n"));
}

TEST(ModemSocket, TakesStatusOnlyFromTheCurrentModemAndEndsTheSearchAtItsName) {
    // Create is not called, so the test must not reach a send; datagrams are handed to
    // HandleDatagram directly. The clock's 5 has to turn up as the entry's time.
    CModemSocket socket("", [] { return 5; });
    socket.BeginNameSearch("HB-Gateway");
    const Bytes connected = status({item(0x0311, {4}), item(0x0315, text("9600"))});
    socket.HandleDatagram(connected, kModem);  // no current modem yet
    EXPECT_EQ(socket.modemState, 0);
    // Carries kModem but comes from kModem + 1, so it must not enter the list; the next one is
    // consistent and does, without ending the search for another name.
    socket.HandleDatagram(answer("Other"), kModem + 1);
    socket.HandleDatagram(answer("Other", kModem + 1), kModem + 1);
    EXPECT_EQ(socket.IsNameFound("HB-Gateway"), 0);
    socket.HandleDatagram(answer("HB-Gateway"), kModem);
    EXPECT_EQ(socket.IsNameFound("HB-Gateway"), 1);
    EXPECT_EQ(socket.searchCountdown, 0);
    // The countdown is already 0, so this returns before it could broadcast.
    EXPECT_EQ(socket.SearchStep("HB-Gateway", 1), 1);
    EXPECT_EQ(socket.list.count(), 2u);
    EXPECT_EQ(socket.list.entry(0).time, 5);

    socket.currentModemAddress = kModem;
    // A modem other than the current one is ignored, even with a valid status.
    socket.HandleDatagram(connected, kModem + 1);
    EXPECT_EQ(socket.modemState, 0);
    socket.HandleDatagram(connected, kModem);
    EXPECT_EQ(socket.modemState, 4);
    EXPECT_EQ(socket.modemSpeed, 9600);
}

// Sender and carried address are the same, so the answer counts and the optional can be
// dereferenced.
ModemEntry entry(const std::string& name, uint32_t address, int32_t time) {
    auto e = ReadDiscoveryAnswer(answer(name, address), address, time);
    return *e;
}

TEST(ModemList, AnAnswerUpdatesItsModemAndTheTwentyFirstReplacesTheOldest) {
    ModemList list;
    for (int i = 0; i < 20; ++i) list.Update(entry("m" + std::to_string(i), kModem + i, 100 + i));
    // The known modem is updated in its place with an earlier time, which makes position 5 the one
    // to be replaced, not position 0.
    list.Update(entry("m5", kModem + 5, 50));  // now the oldest
    EXPECT_EQ(list.count(), 20u);
    EXPECT_EQ(list.entry(5).time, 50);
    list.Update(entry("new", kModem + 99, 200));
    EXPECT_EQ(list.count(), 20u);
    EXPECT_EQ(list.entry(5).name(), "new");
    EXPECT_EQ(list.FindModemKind("new"), kKindHb4100);
    EXPECT_EQ(list.FindModemKind("m5"), 0);
    // A part of a name finds nothing; 0 differs from both kinds.
    EXPECT_EQ(list.FindModemKind("m"), 0);
}

TEST(ModemList, ThreeModemsRoundTripThroughTheTextFile) {
    win32::testing::TempMachine machine;
    const std::string path = "C:\\scanlist.txt";
    ModemList list;
    // The addresses, the name and the time 0x1A0A put the bytes 0x0A and 0x1A inside the entries.
    // In a text file the first is stored as CR LF and the second can read as the end of the file,
    // so both have to survive the round trip.
    list.Update(entry("first", 0x7F0A1A0A, 1));
    list.Update(entry("line\nfeed", 0x7F1A0A01, 2));
    ModemEntry other =
        *ReadDiscoveryAnswer(answer("third", 0x7F01011A, "HB-3000"), 0x7F01011A, 0x1A0A);
    list.Update(other);
    ASSERT_TRUE(list.Save(path));
    const std::string raw = testing::machineFile(path);
    // The 13 characters of the header line and its CR LF.
    EXPECT_EQ(raw.substr(0, 15), "version_01.00\r\n");
    EXPECT_NE(raw.find("\r\n", 15), std::string::npos);  // line feeds inside entries as CR LF

    ModemList back;
    back.Load(path);
    ASSERT_EQ(back.count(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(back.entry(i).bytes(), list.entry(i).bytes()) << i;
    EXPECT_EQ(back.entry(1).name(), "line\nfeed");
    EXPECT_EQ(back.entry(2).kind, kKindOther);

    // Another header, or no file: empty; a cut last entry is not taken.
    FILE* f = win32::openCrtFile(path.c_str(), "w");
    std::fputs("version_01.01\n", f);
    std::fclose(f);
    // back still holds three entries here, so Load has to empty the list even when it refuses the
    // file.
    back.Load(path);
    EXPECT_EQ(back.count(), 0u);
    back.Load("C:\\none.txt");
    EXPECT_EQ(back.count(), 0u);
    // Binary mode, because raw already holds the CR LF pairs as stored; text mode would add a
    // second CR to each.
    f = win32::openCrtFile(path.c_str(), "wb");
    std::fwrite(raw.data(), 1, raw.size() - 1, f);
    std::fclose(f);
    back.Load(path);
    EXPECT_EQ(back.count(), 2u);
}

}  // namespace
}  // namespace monitor::modem
