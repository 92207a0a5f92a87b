// The driver parameters: every value's default and clamp range, the string
// conversion, and the kept records built from them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adapter/shared/wep_record.h"
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/tests/core_machine.h"

using namespace kern;
using coretest::DriverMachine;

namespace {

// The build a value belongs to: Only51 is the NDIS 5.1 build, Only50 the other one.
enum Builds { Both, Only51, Only50 };

// One value of the driver key and what the core must hold after reading it. RTSThreshold, for
// example, is 2347 when missing, 100 is raised to 500, and 5000 is lowered to 2347.
struct Row {
    const char* name;
    Builds builds;
    // Reads the value where the core put it, either in params or in a kept record.
    std::function<uint32_t(const QLAdapter&)> stored;
    uint32_t byDefault;
    uint32_t lowIn, lowOut;
    // highOut is also what an input of 0xFFFFFFFF must give.
    uint32_t highIn, highOut;
};

// Lets a row return a kept record's value in the same type as a parameter.
uint32_t value(const KeptValue& r) {
    return r.value();
}

// Every integer value of the driver key. Low and high inputs lie outside
// the range where it has one; BusNumber and BusType are cleared after the
// read, InterruptNumber and IoBaseAddress overwritten.
const std::vector<Row>& rows() {
    // Built once and shared by filling the key and checking the result, so both go through the
    // same rows.
    static const std::vector<Row> r = {
        {"BusNumber", Both, [](const QLAdapter& a) { return a.params.busNumber; }, 0, 0, 0, 20, 0},
        {"BusType", Both, [](const QLAdapter& a) { return a.params.busType; }, 0, 0, 0, 9, 0},
        {"LoadVxD", Both, [](const QLAdapter& a) { return a.params.loadVxD; }, 0, 0, 0, 2, 1},
        {"InterruptNumber", Only50, [](const QLAdapter& a) { return a.params.interruptNumber; },
         0xFFFF, 0, 0xFFFF, 40, 0xFFFF},
        {"IoBaseAddress", Only50, [](const QLAdapter& a) { return a.params.ioBaseAddress; }, 0, 0,
         0, 70000, 0},
        {"PortType", Both, [](const QLAdapter& a) { return value(a.kept.portType); }, 1, 0, 1, 4,
         3},
        {"miniPCI", Both, [](const QLAdapter& a) { return a.params.miniPci; }, 0, 0, 0, 2, 1},
        {"DLT", Both, [](const QLAdapter& a) { return a.params.dlt; }, 1, 0, 0, 3, 2},
        {"TxRateControl", Both, [](const QLAdapter& a) { return value(a.kept.txRateControl); }, 3,
         0, 1, 8, 7},
        {"SystemScale", Both, [](const QLAdapter& a) { return value(a.kept.systemScale); }, 1, 0, 1,
         4, 3},
        {"OwnChannel", Both, [](const QLAdapter& a) { return value(a.kept.ownChannel); }, 0, 0, 0,
         20, 14},
        {"RTSThreshold", Both, [](const QLAdapter& a) { return value(a.kept.rtsThreshold); }, 2347,
         100, 500, 5000, 2347},
        {"RTM", Only51, [](const QLAdapter& a) { return uint32_t{a.params.rtm}; }, 1, 0, 0, 2, 1},
        {"PowerMode", Only51, [](const QLAdapter& a) { return uint32_t{a.params.powerMode}; }, 0, 0,
         0, 3, 2},
        {"NDT", Both, [](const QLAdapter& a) { return a.params.ndt; }, 0, 0, 0, 2, 1},
        {"MulticastReceive", Both,
         [](const QLAdapter& a) { return value(a.kept.multicastReceive); }, 1, 0, 0, 2, 1},
        {"MaxSleepDuration", Both,
         [](const QLAdapter& a) { return value(a.kept.maxSleepDuration); }, 100, 0, 0, 70000,
         65535},
        {"CreateIBSS", Both, [](const QLAdapter& a) { return value(a.kept.createIbss); }, 0, 0, 0,
         2, 1},
        {"MicroWaveRobustness", Both,
         [](const QLAdapter& a) { return value(a.kept.microwaveRobustness); }, 0, 0, 0, 2, 1},
        {"MulticastRate", Both, [](const QLAdapter& a) { return value(a.kept.multicastRate); }, 2,
         0, 1, 5, 4},
        {"APMode", Both, [](const QLAdapter& a) { return a.params.apMode; }, 0, 0, 0, 2, 1},
        {"DriverEnable", Both, [](const QLAdapter& a) { return value(a.kept.driverEnable); }, 1, 0,
         0, 2, 1},
        {"OwnATIMWindow", Both, [](const QLAdapter& a) { return value(a.kept.ownAtimWindow); }, 0,
         0, 0, 101, 100},
        {"MaxDataLength", Both, [](const QLAdapter& a) { return uint32_t{a.params.maxDataLength}; },
         1500, 100, 256, 3000, 2304},
        {"PMHoldoverDuration", Both,
         [](const QLAdapter& a) { return value(a.kept.pmHoldoverDuration); }, 100, 0, 1, 1001,
         1000},
        {"OwnDTIMPeriod", Both, [](const QLAdapter& a) { return value(a.kept.ownDtimPeriod); }, 1,
         0, 1, 70000, 65535},
        {"MulticastPMBuffering", Both,
         [](const QLAdapter& a) { return value(a.kept.multicastPmBuffering); }, 0, 0, 0, 2, 1},
        {"RejectANY", Both, [](const QLAdapter& a) { return value(a.kept.rejectAny); }, 0, 0, 0, 2,
         1},
        {"Authentication", Both, [](const QLAdapter& a) { return value(a.kept.authentication); }, 1,
         0, 1, 3, 2},
        {"ExcludeUnencrypted", Both,
         [](const QLAdapter& a) { return value(a.kept.excludeUnencrypted); }, 1, 0, 0, 2, 1},
        {"IntraBSSRelay", Both, [](const QLAdapter& a) { return value(a.kept.intraBssRelay); }, 1,
         0, 0, 2, 1},
        {"PCI_BM", Both, [](const QLAdapter& a) { return uint32_t{a.params.pciBm}; }, 0, 0, 0, 2,
         1},
        {"PCI_WOL", Both, [](const QLAdapter& a) { return uint32_t{a.params.pciWol}; }, 0, 0, 0, 2,
         1},
        {"PCI_WOLAS", Both, [](const QLAdapter& a) { return uint32_t{a.params.pciWolas}; }, 0, 0, 0,
         2, 1},
    };
    return r;
}

// For a value of one build only, the two sides must agree: Only50 gives false on the left, which
// equals kBuildNdis51 in the build where that is false.
bool inBuild(const Row& r) {
    return r.builds == Both || (r.builds == Only51) == kBuildNdis51;
}

// Starts one adapter whose driver key holds "Environment", the given
// values, and "Configured" 0 so that the card's enable leaves them as read.
struct Started {
    // Owns everything the two pointers below lead to; they are valid only as long as this object
    // lives.
    DriverMachine m;
    NdisAdapter* adapter = nullptr;
    QLAdapter* core = nullptr;

    // The key must be complete before the start, which is when the driver reads it. "Configured"
    // is written after the caller's values, so a caller cannot turn it on again. The checks here
    // are EXPECT because a constructor cannot use ASSERT; the tests check core themselves.
    explicit Started(const std::function<void(MapConfigSource&)>& values,
                     win32::Edition edition = coretest::buildEdition())
        : m(edition) {
        EXPECT_EQ(m.load(), STATUS_SUCCESS);
        m.addCard();
        values(m.config(0));
        m.config(0).setDword("Configured", 0);
        adapter = m.start(0);
        core = m.core(adapter);
    }
};

// Each input starts a fresh machine with all values of the build set at once. AllOnes expects the
// same as High, which shows that the clamp compares unsigned: OwnChannel gives 14 for 20 and for
// 0xFFFFFFFF, while a signed comparison would take the latter for -1 and give 0.
TEST(DriverParameters, EveryValueTakesItsDefaultAndIsClampedToItsRange) {
    enum Input { Missing, Low, High, AllOnes };
    for (Input input : {Missing, Low, High, AllOnes}) {
        SCOPED_TRACE(input);
        Started s([&](MapConfigSource& c) {
            for (const Row& r : rows()) {
                if (!inBuild(r) || input == Missing) continue;
                if (input == Low)  // as the 98/ME tools write numbers: decimal text
                    c.setString(r.name, std::to_string(r.lowIn));
                else
                    c.setDword(r.name, input == High ? r.highIn : 0xFFFFFFFF);
            }
            // An access point or a radio switch would change what the enable does.
            if (input == High || input == AllOnes) c.setDword("APMode", 0);
        });
        ASSERT_NE(s.core, nullptr);
        for (const Row& r : rows()) {
            if (!inBuild(r)) continue;
            // PowerMode decides power management under NDIS 5.1 (below).
            if (std::string(r.name) == "APMode" && input != Missing && input != Low) continue;
            // Low and high inputs are expected at the ends of the range, or at the value the
            // driver puts there afterwards: InterruptNumber reads 0xFFFF for 0 as well as for 40.
            const uint32_t expected = input == Missing ? r.byDefault
                                      : input == Low   ? r.lowOut
                                                       : r.highOut;
            EXPECT_EQ(r.stored(*s.core), expected) << r.name;
        }
    }
}

// PowerMode and PMEnabled are mostly set against each other, so the FC09 record shows which one
// was followed. On XP it follows PowerMode: 0 gives 0, and 1 and 2 give 1, whatever PMEnabled
// says. On Windows 2000, 98 and ME it equals PMEnabled.
TEST(DriverParameters, PowerModeDecidesPowerManagementOnlyWhenRegisteredAsNdis51) {
    struct Case {
        win32::Edition edition;
        uint32_t powerMode, pmEnabled;
        uint16_t fc09;
    };
    std::vector<Case> cases;
    // The 5.1 build is also run on Windows 2000, where it must go by PMEnabled just as the other
    // build does.
    if (kBuildNdis51)
        cases = {
            {win32::Edition::WinXP, 0, 1, 0},   {win32::Edition::WinXP, 1, 0, 1},
            {win32::Edition::WinXP, 2, 0, 1},  // no AC-power event yet
            {win32::Edition::Win2000, 0, 1, 1}, {win32::Edition::Win2000, 2, 0, 0},
        };
    else
        cases = {{win32::Edition::Win98, 2, 2, 2}, {win32::Edition::WinME, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.powerMode) + "/" + std::to_string(c.pmEnabled));
        Started s(
            [&](MapConfigSource& cfg) {
                cfg.setDword("PowerMode", c.powerMode);
                cfg.setDword("PMEnabled", c.pmEnabled);
            },
            c.edition);
        ASSERT_NE(s.core, nullptr);
        EXPECT_EQ(s.core->kept.powerManagement.value(), c.fc09);
    }
}

// ---- Strings

NDIS_STRING counted(std::u16string& storage, size_t bytes) {
    NDIS_STRING s;
    s.Buffer = storage.data();
    s.Length = static_cast<USHORT>(bytes);
    s.MaximumLength = s.Length;
    return s;
}

// Reads back what QLConvertString wrote: a 16-bit count, low byte first, then the text and a zero
// byte that the count leaves out. "Tarnet" is stored as 6, 0, the six letters, and a zero at index
// 8.
std::string converted(std::span<const uint8_t> destination) {
    const size_t count = destination[0] | destination[1] << 8;
    EXPECT_EQ(destination[2 + count], 0) << "a zero byte follows";
    return std::string(destination.begin() + 2,
                       destination.begin() + 2 + static_cast<std::ptrdiff_t>(count));
}

// The source may hold 16-bit or 8-bit text under the same string type, and the conversion has to
// tell them apart by the bytes. "A" followed by a zero byte is the same in both, so it is read as
// 16-bit and gives "A" either way. In 16-bit text only the low 7 bits count: 0xE9 becomes 0x69,
// the letter i, and 0x80 becomes 0, which ends the text.
TEST(DriverParameters, StringsBecomeCountedEightBitTextWithinTheirRoom) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t room;
        std::string expected;
    };
    // Lays the characters out low byte first, as the driver finds them in memory.
    auto utf16 = [](std::u16string_view s) {
        std::vector<uint8_t> b;
        for (char16_t c : s) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
        return b;
    };
    auto text8 = [](std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // The cut case has 36 bytes of room: 2 go to the count and 1 to the closing zero, which leaves
    // 33 of the 40 characters. The text with a zero byte inside is given its length, 7, because a
    // plain literal would end at that zero.
    const Case cases[] = {
        {"16-bit characters", utf16(u"Tarnet"), 36, "Tarnet"},
        {"16-bit: low 7 bits of the low byte", utf16(u"Caf\u00E9"), 36, "Cafi"},
        {"16-bit: a unit whose low 7 bits are 0 ends it", utf16(u"AB\u0080CD"), 36, "AB"},
        {"8-bit text", text8("Caf\xE9 Ost"), 36, "Caf\xE9 Ost"},
        {"8-bit text ends at its zero byte", text8(std::string("abc\0def", 7)), 36, "abc"},
        {"a one-letter 8-bit text reads as 16-bit", text8(std::string("A\0", 2)), 36, "A"},
        {"cut to the room less count and zero", text8(std::string(40, 'x')), 36,
         std::string(33, 'x')},
        {"nothing past the counted length", text8("Tarnetxyz"), 36, "Tarnetxyz"},
        {"empty", {}, 36, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rounds an odd byte count up to whole units and adds four more. The filler is the letter
        // A in both bytes, so a conversion that read past the counted length would show extra
        // letters.
        std::u16string storage((c.bytes.size() + 1) / 2 + 4,
                               u'\u4141');  // no terminator within reach
        // The data pointer of an empty vector may be null, which memcpy does not allow even for
        // zero bytes.
        if (!c.bytes.empty()) std::memcpy(storage.data(), c.bytes.data(), c.bytes.size());
        const NDIS_STRING s = counted(storage, c.bytes.size());
        // Filled with a nonzero byte, so that the closing zero is found only if the conversion
        // wrote it.
        std::vector<uint8_t> destination(c.room, 0xEE);
        QLConvertString(destination, s);
        EXPECT_EQ(converted(destination), c.expected);
    }
}

// Unpacks a name record: word 2 is the count in bytes, and the text begins at word 3 with two
// characters to a word, the low byte first. For "Hof" the count is 3, word 3 holds H and o, and
// the low byte of word 4 holds f.
std::string keptName(std::span<const uint16_t> record, bool counted = true) {
    const size_t bytes = counted ? record[2] : 0;
    std::string name;
    for (size_t i = 0; i < bytes; ++i)
        name.push_back(static_cast<char>(record[3 + i / 2] >> (i % 2 ? 8 : 0)));
    return name;
}

// The first three letters decide, in either case, so "Anything" also means any network, while "AN"
// is too short and stays a name. An empty name is what gets sent for any network.
TEST(KeptRecords, DesiredSsidMeansAnyNetworkWhenItBeginsWithAny) {
    const struct {
        const char* registry;
        std::string sent;
    } cases[] = {
        {"any", ""},
        {"ANY", ""},
        {"Anything", ""},
        {"AN", "AN"},
        {"Tarnet-Ost", "Tarnet-Ost"},
        {"a-name-of-forty-characters-is-cut-to-32", "a-name-of-forty-characters-is-cu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registry);
        Started s([&](MapConfigSource& cfg) { cfg.setString("DesiredSSID", c.registry); });
        ASSERT_NE(s.core, nullptr);
        const auto& rec = s.core->kept.desiredSsid;
        // The length is the same for every name: one word for the type, one for the count and 16
        // for the 32 characters a name can have. It does not count the length word itself.
        EXPECT_EQ(rec.length(), 18);
        EXPECT_EQ(rec.type(), 0xFC02);
        EXPECT_EQ(keptName(rec.words()), c.sent);
    }
    Started none([](MapConfigSource&) {});
    EXPECT_EQ(none.core->kept.desiredSsid.value(), 0) << "no value: any network";
}

TEST(KeptRecords, NamesCarryTheirCountAndAZeroByteAndStayEmptyWithoutAValue) {
    {
        Started s([](MapConfigSource& c) {
            c.setString("OwnName", "Empfang");
            c.setString("OwnSSID", "Hof");
        });
        ASSERT_NE(s.core, nullptr);
        const auto& name = s.core->kept.ownName;
        // Unlike the desired SSID, this record is as long as its text: 7 characters and a zero
        // byte make 8 bytes or 4 words, and the type and count add 2, which gives 6.
        EXPECT_EQ(name.length(), (7 + 1) / 2 + 2);
        EXPECT_EQ(name.type(), 0xFC0E);
        EXPECT_EQ(keptName(name.words()), "Empfang");
        // The zero byte is the eighth byte of the text, so it is the high byte of the fourth text
        // word.
        EXPECT_EQ(name.w[3 + 3] >> 8, 0);
        EXPECT_EQ(keptName(s.core->kept.ownSsid.words()), "Hof");
    }
    Started empty([](MapConfigSource&) {});
    // All words are checked, the length and type among them: without a value the record is not
    // even given its type.
    for (uint16_t w : empty.core->kept.ownName.w) EXPECT_EQ(w, 0);
    for (uint16_t w : empty.core->kept.ownSsid.w) EXPECT_EQ(w, 0);
}

TEST(KeptRecords, FixedAndOneOffRecords) {
    {
        Started s([](MapConfigSource& c) {
            c.setDword("MaxDataLength", 2000);
            c.setString("NetworkAddress", "02544E000042");
            c.setString("VendorDescription", "Tarnet RQ630");
        });
        ASSERT_NE(s.core, nullptr);
        const KeptRecords& k = s.core->kept;
        // The record holds 1508 although the key says 2000; the configured value goes to
        // params.maxDataLength instead.
        EXPECT_EQ(k.maxDataLength.w, (std::array<uint16_t, 3>{2, 0xFC07, 1508}));
        EXPECT_EQ(k.fc86.w, (std::array<uint16_t, 3>{2, 0xFC86, 0}));
        // An empty list still carries its type, so a length of 0 is what marks it as holding
        // nothing.
        EXPECT_EQ(k.multicastList.length(), 0);
        EXPECT_EQ(k.multicastList.type(), 0xFC80);
        // The address text is read as pairs of hex digits and stored low byte first: 02 54 becomes
        // 0x5402, 4E 00 becomes 0x004E and 00 42 becomes 0x4200. The length 4 is the type and
        // these three words.
        EXPECT_EQ(k.macAddress.w, (std::array<uint16_t, 5>{4, 0xFC01, 0x5402, 0x004E, 0x4200}));
        EXPECT_STREQ(s.core->vendorDescription.data(), "Tarnet RQ630");
        // Every single-value record has length 2, for its type and its one value, whatever the key
        // held.
        for (uint16_t type : kValueRecordTypes) {
            const auto rec = keptRecord(k, type);
            EXPECT_EQ(rec[0], 2) << std::hex << type;
            EXPECT_EQ(rec[1], type);
        }
    }
    // Four digits make only two bytes. Such an address is dropped whole and not padded, which
    // leaves the length at 0.
    Started odd([](MapConfigSource& c) { c.setString("NetworkAddress", "0254"); });
    EXPECT_EQ(odd.core->kept.macAddress.length(), 0) << "only a 6-byte address is kept";
}

// The record keeps the text as it stands in the key, and defaultKeys tells whether the text came
// from there or was built in.
TEST(KeptRecords, EncryptionTextIsKeptOrTheBuiltInDefaultTakesItsPlace) {
    {
        Started missing([](MapConfigSource&) {});
        ASSERT_NE(missing.core, nullptr);
        EXPECT_EQ(missing.core->kept.encryption.length(), 52);
        EXPECT_TRUE(missing.core->defaultKeys);
        EXPECT_EQ(std::string(missing.core->initialEncryption.data()),
                  std::string(defaultEncryptionText()));
        // Decoding the built-in text shows what it amounts to: encryption off and four empty keys
        // or fewer, with no usable key among them.
        const std::optional<recEncryption> keys = decodeEncryptionText(defaultEncryptionText());
        ASSERT_TRUE(keys);
        EXPECT_EQ(keys->enabled, 0);
        for (const auto& key : keys->keys) EXPECT_EQ(key.length, 0) << "no key is built in";
    }
    const struct {
        size_t chars;
        uint16_t length;
    } cases[] = {{100, 51}, {101, 51}, {103, 52}, {140, 65}};  // at most 128 characters are kept
    for (const auto& c : cases) {
        Started s(
            [&](MapConfigSource& cfg) { cfg.setString("Encryption", std::string(c.chars, 'A')); });
        ASSERT_NE(s.core, nullptr);
        EXPECT_EQ(s.core->kept.encryption.length(), c.length) << c.chars;
        // A value that is present counts as configured even when it is nothing but a run of one
        // letter; the default replaces only a missing one.
        EXPECT_FALSE(s.core->defaultKeys);
    }
}

}  // namespace
