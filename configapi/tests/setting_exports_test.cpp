// Every setting export of the built library, loaded by its path, against
// the test driver: getters give the adapter's values, setters have the
// effect their record allows at the driver's apply, and the checks refuse
// what they must with their texts.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "adapter/shared/record_types.h"
#include "adapter/shared/uil_codes.h"
#include "adapter/shared/wep_record.h"
#include "configapi/frame.h"
#include "configapi/ql_codes.h"
#include "configapi/setting_table.h"
#include "configapi/tests/export_signatures.h"
#include "configapi/tests/library_machine.h"
#include "configapi/tests/setting_calls.h"
#include "configapi/tests/value_setter_outcomes.h"
#include "testing/simulated_adapter.h"

using configapitest::LibraryMachine;

namespace {

using configapitest::AddressGet;
using configapitest::AddressSet;
using configapitest::BytesGet;
using configapitest::BytesSet;
using configapitest::TextGet;
using configapitest::TextSet;
using configapitest::ValueGet;

// Packs bytes into 16-bit words, low byte first. An odd last byte gets a zero high half: 01 02 03
// becomes 0x0201, 0x0003.
std::vector<uint16_t> wordsOf(std::span<const uint8_t> bytes) {
    std::vector<uint16_t> w((bytes.size() + 1) / 2, 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        w[i / 2] = static_cast<uint16_t>(w[i / 2] | bytes[i] << (8 * (i % 2)));
    return w;
}

// A view without the closing zero. It copies nothing, so the text must outlive the span.
std::span<const uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Wraps each library call in run and hands the result out through locals captured by reference,
// which relies on run finishing the call before it returns. The driver is plugged in by the
// constructor, so every test starts with one.
class SettingExports : public LibraryMachine {
  protected:
    SettingExports() { plugDriver(); }

    // What a getter gives back, as bytes (a value as its 32-bit integer).
    std::vector<uint8_t> get(const SettingRow& row, uint32_t& result) {
        std::vector<uint8_t> out;
        run([&] { out = configapitest::callGetter(module_, row, result); });
        return out;
    }
    // A failed call is recorded but does not stop the test. The value then stays 0 unless the
    // getter wrote one, so look at the result failure first.
    uint32_t getValue(const char* name) {
        uint32_t v = 0, result = 0;
        run([&] { result = fn<ValueGet>(name)(&v); });
        EXPECT_EQ(result, QL_SUCCESS) << name;
        return v;
    }
    uint32_t set(const SettingRow& row, std::span<const uint8_t> value, uint32_t number) {
        uint32_t result = 0;
        run([&] { result = configapitest::callSetter(module_, row, value, number); });
        return result;
    }
};

// Compares the text of the names, not their pointers, and skips rows without a setter. Null means
// no row has that setter.
const SettingRow* rowBySetter(const std::string& name) {
    for (const auto& r : SettingTable())
        if (r.setName && name == r.setName) return &r;
    return nullptr;
}

}  // namespace

// Works in two passes: first every record is loaded on the card, then every getter is read. With
// all the values in place at once, a getter that reads the wrong record shows another record's
// number or text.
TEST_F(SettingExports, EveryGetterReturnsTheAdaptersValue) {
    uint16_t distinct = 0x1200;
    std::map<uint16_t, std::vector<uint16_t>> held;
    for (const auto& row : SettingTable()) {
        // These rows are not loaded on the card. The second pass expects fixed values for them: 1
        // for the radio status and 0 for RID_AP_MODE.
        if (!row.getName || row.family == SettingFamily::RadioStatus || row.record == RID_AP_MODE)
            continue;
        const auto* rule = driver_.card().rule(row.record);
        ASSERT_NE(rule, nullptr) << row.getName;
        // The rule's length counts one word more than the value, so a length of 4 gives 3 value
        // words. A length of 0 sets no size, and 6 words are used.
        std::vector<uint16_t> words(rule->length ? rule->length - 1u : 6u);
        // The counter runs on across rows, so the words start at 0x1201 and do not restart for the
        // next record.
        for (auto& w : words) w = ++distinct;
        // A text record holds its own getter's name, which makes each text tell which getter it
        // belongs to. Record 0xFD11 holds "ETSI" instead.
        if (row.family == SettingFamily::String)
            words = sim::rq630::countedString(bytesOf(row.record == 0xFD11 ? "ETSI" : row.getName));
        // The first address byte is the low half of word 0, so clearing bit 0 turns 0x1207 into
        // 0x1206. The kept copy below is made after this change.
        if (row.family == SettingFamily::Address) words[0] &= 0xFFFE;  // no group address
        driver_.setCard(row.record, words);
        held[row.record] = words;
    }
    for (const auto& row : SettingTable()) {
        if (!row.getName) continue;
        SCOPED_TRACE(row.getName);
        uint32_t result = 0;
        const std::vector<uint8_t> got = get(row, result);
        EXPECT_EQ(result, QL_SUCCESS);
        EXPECT_EQ(returnString(), configapitest::normalReturnLine(row));
        switch (row.family) {
            case SettingFamily::Value: {
                // Only the record's first word counts. The upper two bytes must be zero, which
                // also catches a getter that writes just 16 bits over the preset pattern.
                const uint32_t expected = row.record == RID_AP_MODE ? 0 : held[row.record][0];
                EXPECT_EQ(std::vector<uint8_t>(got),
                          std::vector<uint8_t>({uint8_t(expected), uint8_t(expected >> 8), 0, 0}));
                break;
            }
            case SettingFamily::RadioStatus:
                EXPECT_EQ(got, std::vector<uint8_t>({1, 0, 0, 0}));
                break;
            case SettingFamily::String:
                EXPECT_EQ(std::string(got.begin(), got.end()),
                          row.record == 0xFD11 ? "ETSI" : row.getName);
                break;
            case SettingFamily::Address:
            case SettingFamily::ByteList:
                EXPECT_EQ(wordsOf(got), held[row.record]);
                break;
            case SettingFamily::Encryption:
                break;
        }
    }
}

// Runs all cases in order on one machine without a reset between them, so a later case sees what
// earlier ones left. Each case checks the result, the number of applies, that a put was sent, and
// then the value read back.
TEST_F(SettingExports, EverySetterHasTheEffectItsRecordAllowsAtTheApply) {
    // Bit 0 of the first byte is clear, because QLOwnMACAddressSet refuses an address that has it
    // set.
    const std::array<uint8_t, 6> mac{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    // Two six-byte addresses back to back, both with bit 0 of the first byte set.
    const std::vector<uint8_t> groups{0x01, 0x00, 0x5E, 0x00, 0x00, 0x01,
                                      0x01, 0x00, 0x5E, 0x7F, 0xFF, 0xFA};
    const std::string keyText(defaultEncryptionText());
    // Takes the closing zero in as a real character, since the setter is given exactly these bytes
    // and their count.
    const std::string keyTextAndZero(keyText.c_str(), keyText.size() + 1);
    std::vector<configapitest::SetterCase> cases = configapitest::valueSetterCases();
    cases.insert(
        cases.end(),
        {
            {"QLOwnMACAddressSet", 0, {mac.begin(), mac.end()}, 0, "no registry address to replay"},
            {"QLWDSAddressSet", 0, {mac.begin(), mac.end()}, 0, "the card keeps it"},
            {"QLSSIDSet", 0, {'T', 'a', 'r', 'n', 'e', 't'}, 0, "kept and replayed"},
            {"QLOwnNameSet", 0, {'S', 'T', 'A', '-', '7'}, 0, "kept and replayed"},
            {"QLDesiredSSIDSet", 0, {'H', 'o', 'm', 'e'}, 0, "no apply"},
            {"QLScanSSIDSet", 0, {'P', 'r', 'o', 'b', 'e'}, 0, "no apply"},
            {"QLGroupAddressesSet", 0, groups, 0, "no apply"},
            {"QLEncryptionSet",
             0,
             {keyTextAndZero.begin(), keyTextAndZero.end()},
             0,
             "kept for the next start"},
            {"QLRadioStatusSet", 0, {}, 0, "the radio goes off at the apply"},
            {"QLAPModeSet", 1, {}, 1, "the driver answers its kept value"},
        });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setter) + ": " + c.why);
        const SettingRow* row = rowBySetter(c.setter);
        ASSERT_NE(row, nullptr);
        // The driver's request list and counts grow through the whole test, so each case marks
        // where it starts and looks only at what came after.
        const size_t before = driver_.requests.size();
        const int applies = driver_.count(UIL_FUNC_ACTION, UIL_ACT_APPLY);
        EXPECT_EQ(set(*row, c.bytes, c.number), QL_SUCCESS);
        // An apply is expected only where appliesAfterPut says so for the record. An extra apply
        // fails the case just as a missing one does.
        EXPECT_EQ(driver_.count(UIL_FUNC_ACTION, UIL_ACT_APPLY) - applies,
                  appliesAfterPut(row->setRecord) ? 1 : 0);
        EXPECT_NE(driver_.sequence(before).find("put"), std::string::npos);
        uint32_t result = 0;
        switch (row->family) {
            case SettingFamily::Value:
            case SettingFamily::RadioStatus:
                EXPECT_EQ(getValue(row->getName), c.readBack);
                break;
            case SettingFamily::Encryption:
                // There is no getter call for this family, so the check looks at what the driver
                // kept. It must exist before it is dereferenced, and it is compared with the text
                // without its closing zero.
                ASSERT_TRUE(driver_.kept(0x0900));
                EXPECT_EQ(*driver_.kept(0x0900), wordsOf(bytesOf(keyText)));
                break;
            default:
                // The bytes must come back exactly as given, so the size a text getter returns
                // does not include a closing zero.
                EXPECT_EQ(get(*row, result), c.bytes);
                EXPECT_EQ(result, QL_SUCCESS);
        }
    }
    // Holds because the QLRadioStatusSet case above passed 0 and the port must still be off after
    // the cases that follow it.
    EXPECT_FALSE(driver_.portOn());
    EXPECT_EQ(getValue("QLPromiscuousModeGet"), 0u);  // written through QLWakeOnLANSet
}

TEST_F(SettingExports, TheRadioComesBackOnAndTheSwitchTakesASecond) {
    const SettingRow* row = rowBySetter("QLRadioStatusSet");
    const auto start = cpu_.now();
    EXPECT_EQ(set(*row, {}, 0), QL_SUCCESS);
    // Measured on cpu_'s clock around the switch-off alone. The setter must not return before a
    // full second has passed there.
    EXPECT_GE(cpu_.now() - start, sched::ms(1000));
    EXPECT_EQ(getValue("QLRadioStatusGet"), 0u);
    EXPECT_EQ(set(*row, {}, 1), QL_SUCCESS);
    EXPECT_EQ(getValue("QLRadioStatusGet"), 1u);
    EXPECT_TRUE(driver_.portOn());
}

// Covers each setter that has a range text. The refusal must come before the driver is asked for
// anything, so the request count has to stay the same.
TEST_F(SettingExports, AValueOutsideItsRangeIsRefusedWithItsTextAndNothingIsSent) {
    for (const auto& row : SettingTable()) {
        if (!row.setName || !row.rangeText) continue;
        // For a maximum of 14 this tries 15 and 0xFFFFFFFF. A row's maximum must be below
        // 0xFFFFFFFF, or adding 1 wraps to 0.
        std::vector<uint32_t> outside{row.maximum + 1, 0xFFFFFFFF};
        // With a minimum of 0 there is no value below it: the unsigned subtraction would wrap to
        // 0xFFFFFFFF, which is already in the list.
        if (row.minimum > 0) outside.push_back(row.minimum - 1);
        for (uint32_t v : outside) {
            SCOPED_TRACE(std::string(row.setName) + " " + std::to_string(v));
            const size_t before = driver_.requests.size();
            EXPECT_EQ(set(row, {}, v), QL_INVALID_PARAMETER);
            EXPECT_EQ(driver_.requests.size(), before);
            EXPECT_EQ(returnString(), std::string("\n<<< function <") + row.setName +
                                          "> returned [" + row.rangeText +
                                          "] (QL_INVALID_PARAMETER, 0x2329, 9001)\n");
        }
    }
    // Fixes one range by hand, apart from the table: 0 is still accepted, 15 is the first value
    // refused.
    EXPECT_EQ(set(*rowBySetter("QLChannelSet"), {}, 0), QL_SUCCESS);
    EXPECT_EQ(set(*rowBySetter("QLChannelSet"), {}, 15), QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[!INTERVAL (0, <=, Val, <=, 14)]"), std::string::npos);
}

// Each case makes one bad call and expects a given result code and the text of the check that
// refused it. The text matters because several checks share a code, and it shows which of them
// came first.
TEST_F(SettingExports, SizeAndContentChecksRefuseWithTheirOwnResults) {
    struct Case {
        const char* name;
        // The calls are only built here. They are made later inside run, one after another.
        std::function<uint32_t()> call;
        uint32_t result;
        const char* text;
    };
    char text[64] = {};
    // Longer than 8192, so the call with 8193 still describes memory that exists. The call with
    // 0xFFFFFFFF does not, and has to be refused before the bytes are read.
    uint8_t bytes[9000] = {};
    uint32_t size = 0;
    auto textGet = [&](const char* n, uint32_t s) {
        // The name and size are captured by value because they are gone when the outer lambda
        // returns. The shared size is set inside the call, or every case would see the last one
        // built.
        return [&, n, s] {
            size = s;
            return fn<TextGet>(n)(text, &size);
        };
    };
    auto textSet = [&](const char* n, const char* v, uint32_t s) {
        return [&, n, v, s] { return fn<TextSet>(n)(v, s); };
    };
    auto bytesGet = [&](const char* n, uint32_t s) {
        return [&, n, s] {
            size = s;
            return fn<BytesGet>(n)(bytes, &size);
        };
    };
    auto bytesSet = [&](const char* n, uint32_t s) {
        return [&, n, s] { return fn<BytesSet>(n)(bytes, s); };
    };
    const std::string keyText(defaultEncryptionText());
    std::string badKey = keyText;
    // Spoils one character and keeps the length, so the size check passes and the content check
    // has to refuse it.
    badKey[50] = 'z';
    const uint8_t group[6] = {0x01, 0, 0, 0, 0, 0};
    // Most sizes sit one step past a limit, such as 31 where 32 is needed or 33 where 32 is the
    // most. The codes are written out because exports differ: the same "*Size < 32" gives 9004 for
    // QLOwnNameGet and 9001 for QLSSIDGet. For QLGroupAddressesSet, 193 meets the 192 check but
    // 8193 meets the 8192 one, so the larger bound is tested first.
    const Case cases[] = {
        {"QLOwnNameGet", textGet("QLOwnNameGet", 31), 9004, "*Size < 32"},
        {"QLSSIDGet", textGet("QLSSIDGet", 31), 9001, "*Size < 32"},
        {"QLRegulatoryDomainsGet", textGet("QLRegulatoryDomainsGet", 9), 9004, "*Size < 10"},
        {"QLDesiredSSIDSet", textSet("QLDesiredSSIDSet", "x", 33), 9004, "Size > 32"},
        {"QLSSIDSet", textSet("QLSSIDSet", "x", 33), 9001, "Size > 32"},
        {"QLOwnNameSet", textSet("QLOwnNameSet", "tab\there", 8), 9001,
         "QLIsPrintString (Val, Size) != 1"},
        {"QLOwnNameSet", textSet("QLOwnNameSet", "short", 8), 9001,
         "QLIsPrintString (Val, Size) != 1"},
        {"QLOwnNameSet", textSet("QLOwnNameSet", nullptr, 8), 9001, "Val == NULL"},
        {"QLOwnNameGet", [&] { return fn<TextGet>("QLOwnNameGet")(text, nullptr); }, 9001,
         "Size == NULL"},
        {"QLCISGet", bytesGet("QLCISGet", 479), 9004, "*Size < 480"},
        {"QLNICSerialNumberGet", bytesGet("QLNICSerialNumberGet", 0), 9004, "*Size < 12"},
        {"QLGroupAddressesSet", bytesSet("QLGroupAddressesSet", 193), 9001, "Size > 192"},
        {"QLGroupAddressesSet", bytesSet("QLGroupAddressesSet", 8193), 9001, "Size > 8192"},
        {"QLGroupAddressesSet", bytesSet("QLGroupAddressesSet", 0xFFFFFFFF), 9001, "Size > 8192"},
        {"QLEncryptionSet", textSet("QLEncryptionSet", keyText.c_str(), 0), 9001, "Size == 0"},
        {"QLEncryptionSet", textSet("QLEncryptionSet", keyText.c_str(), 101), 9001,
         "(Size != 102) && (Size != 103)"},
        {"QLEncryptionSet", textSet("QLEncryptionSet", keyText.c_str(), 0xFFFFFFFF), 9001,
         "Size > 8192"},
        {"QLEncryptionSet", textSet("QLEncryptionSet", badKey.c_str(), 103), 9001,
         "!IsEncryptionText (Val)"},
        {"QLEncryptionSet", textSet("QLEncryptionSet", "short", 103), 9001,
         "!IsEncryptionText (Val)"},
        {"QLOwnMACAddressSet", [&] { return fn<AddressSet>("QLOwnMACAddressSet")(group); }, 9001,
         "(Val [0] & 1) == 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        const size_t before = driver_.requests.size();
        uint32_t result = 0;
        run([&] { result = c.call(); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(driver_.requests.size(), before);
        // Looks only for the bracketed reason, since the code is checked above.
        EXPECT_NE(returnString().find(std::string("> returned [") + c.text + "]"),
                  std::string::npos);
    }
}

// Goes through every name in the table, getters and setters alike, with null pointers and with
// sizes of 0 and 0xFFFFFFFF.
TEST_F(SettingExports, NoExportFailsOnANullPointerOrAnExtremeSize) {
    // As bytes, low half first, these words are the address 01 00 5E 00 00 01.
    driver_.setCard(0xFC80, {0x0001, 0x005E, 0x0100});
    for (const auto& row : SettingTable()) {
        for (const char* name : {row.getName, row.setName}) {
            if (!name) continue;
            // The name was taken from this same row, so comparing pointers is enough to tell which
            // of the two it is.
            const bool getter = name == row.getName;
            run([&] {
                SCOPED_TRACE(name);
                switch (row.family) {
                    case SettingFamily::Value:
                    case SettingFamily::RadioStatus:
                        // A value setter takes a plain number, so it has no pointer to test.
                        if (getter) {
                            EXPECT_EQ(fn<ValueGet>(name)(nullptr), QL_INVALID_PARAMETER);
                        }
                        break;
                    case SettingFamily::Address:
                        if (getter) {
                            EXPECT_EQ(fn<AddressGet>(name)(nullptr), QL_INVALID_PARAMETER);
                        } else {
                            EXPECT_EQ(fn<AddressSet>(name)(nullptr), QL_INVALID_PARAMETER);
                        }
                        break;
                    case SettingFamily::String:
                    case SettingFamily::ByteList:
                    case SettingFamily::Encryption: {
                        // Text and bytes share the signature's shape.
                        auto* g = fn<BytesGet>(name);
                        auto* s = fn<BytesSet>(name);
                        // 65536 bytes with a zero at the very end, so a setter that reads it as
                        // text still stops inside the buffer.
                        std::vector<uint8_t> big(0x10000, 'a');
                        big.back() = 0;
                        uint32_t size = 0;
                        if (getter) {
                            EXPECT_EQ(g(nullptr, &size), QL_INVALID_PARAMETER);
                            EXPECT_EQ(g(big.data(), nullptr), QL_INVALID_PARAMETER);
                            // Any failure will do, because exports answer a short size with
                            // different codes.
                            EXPECT_NE(g(big.data(), &size), QL_SUCCESS);  // too small
                            // Claims far more room than the buffer has. The getter must write only
                            // what the record holds and set the size to that.
                            size = 0xFFFFFFFF;
                            EXPECT_EQ(g(big.data(), &size), QL_SUCCESS);
                            EXPECT_LE(size, 512u);  // the largest record a byte-list getter reads
                        } else {
                            EXPECT_EQ(s(nullptr, 5), QL_INVALID_PARAMETER);
                            EXPECT_NE(s(big.data(), 0xFFFFFFFF), QL_SUCCESS);
                            // The result is left open for an empty value. The call only has to
                            // return.
                            s(big.data(), 0);
                        }
                        break;
                    }
                }
            });
        }
    }
}

// Checks the edges of the buffer: the size given back, whether a closing zero follows, and that
// the bytes after the given room stay untouched.
TEST_F(SettingExports, StringAndByteListGettersHandBackWhatCameAndNoMore) {
    struct Case {
        const char* name;
        std::vector<uint16_t> card;  // the record's value words
        uint32_t room;
        uint32_t result;
        std::string text;  // what lands in the buffer, up to the size given back
        uint32_t size;
        bool zeroAfter;
    };
    // Overwrites the count word after the text is built, so a record can claim a length that its
    // text does not have.
    const auto counted = [](std::string_view s, uint16_t count) {
        auto w = sim::rq630::countedString(bytesOf(s));
        w[0] = count;
        return w;
    };
    const std::vector<uint16_t> serial = wordsOf(bytesOf("SN0123456789"));
    // A closing zero is written only if room is left: 32 characters in 32 bytes get none, in 64
    // they do. A count of 0xFFFF still yields 32 characters. For QLRegulatoryDomainsGet a room of
    // 10 meets the minimum, but the 12 characters do not fit, so the call fails and the size stays
    // 10.
    const Case cases[] = {
        {"QLSSIDGet", counted("", 0), 64, QL_SUCCESS, "", 0, true},
        {"QLSSIDGet", counted(std::string(32, 's'), 32), 32, QL_SUCCESS, std::string(32, 's'), 32,
         false},
        {"QLSSIDGet", counted(std::string(32, 's'), 0xFFFF), 64, QL_SUCCESS, std::string(32, 's'),
         32, true},
        {"QLRegulatoryDomainsGet", counted("0123456789AB", 12), 10, QL_INPUT_BUFFER_INSUFFICIENT,
         "", 10, false},
        {"QLNICSerialNumberGet", serial, 12, QL_SUCCESS, "SN0123456789", 12, false},
        {"QLNICSerialNumberGet", serial, 13, QL_SUCCESS, "SN0123456789", 12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingRow* row = nullptr;
        for (const auto& r : SettingTable())
            if (r.getName && std::string(r.getName) == c.name) row = &r;
        ASSERT_NE(row, nullptr);
        driver_.setCard(row->record, c.card);
        // Eight extra '#' bytes follow the room, so a write past its end is seen and the checks
        // below stay inside the vector.
        std::vector<char> buffer(c.room + 8, '#');
        uint32_t size = c.room;
        uint32_t result = 0;
        run([&] { result = fn<TextGet>(c.name)(buffer.data(), &size); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(size, c.size);
        if (result == QL_SUCCESS) {
            EXPECT_EQ(std::string(buffer.data(), size), c.text);
        }
        // When the text fills the room, this reads the first guard byte, which must still be '#'.
        // In the refused case it shows that no zero was written there either.
        EXPECT_EQ(buffer[c.size] == '\0', c.zeroAfter && result == QL_SUCCESS);
        EXPECT_EQ(buffer[c.room], '#');  // nothing written past the room given
    }
}
