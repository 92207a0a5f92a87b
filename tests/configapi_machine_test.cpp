// The configuration API library, loaded by its path, on a whole XP machine:
// the host has entered the real driver, started the installed adapter and
// joined the simulated RQ630 to the scenario's network; the library's calls
// run as a tool's thread on the simulated clock. Getters give what the card
// holds; setters have the effect the driver's kept copy allows at the apply;
// values outside a setter's range are refused before anything is sent.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "adapter/shared/record_types.h"
#include "adapter/shared/wep_record.h"
#include "base/words.h"
#include "configapi/ql_codes.h"
#include "configapi/setting_table.h"
#include "configapi/tests/setting_calls.h"
#include "configapi/tests/value_setter_outcomes.h"
#include "testing/simulated_adapter.h"
#include "tests/library_on_machine.h"

namespace {

// The view's characters only, with no terminator added; the one case that needs a terminating zero
// has to put it into the text itself.
std::vector<uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

// Looks a row up by its exported setter name. Rows without a setter have a null setName, so the
// pointer is tested before the comparison. With no match there is nothing to return a reference
// to, so the failure is logged and the whole test program aborts.
const SettingRow& rowBySetter(const std::string& name) {
    for (const auto& r : SettingTable())
        if (r.setName && name == r.setName) return r;
    ADD_FAILURE() << "no setter " << name;
    std::abort();
}

// The getter sweep skips this record; the last test covers it by setting a list first and reading
// that back.
constexpr uint16_t kGroupAddresses = 0xFC80;

class LibraryOnMachine : public configapimachine::LibraryOnMachine {
  protected:
    // What a getter gives back as bytes (a value as its 32-bit integer).
    std::vector<uint8_t> get(const SettingRow& row, uint32_t& result) {
        std::vector<uint8_t> out;
        // The lambda writes into this frame's locals by reference, so the call has to be finished
        // when run returns; the bytes are handed back only after that.
        m_.run([&] { out = configapitest::callGetter(module_, row, result); });
        return out;
    }
    // Takes both forms of argument: tests of numeric settings pass an empty byte vector, and those
    // of strings, addresses and lists pass 0 as the number.
    uint32_t set(const SettingRow& row, const std::vector<uint8_t>& bytes, uint32_t number) {
        uint32_t result = 0;
        m_.run([&] { result = configapitest::callSetter(module_, row, bytes, number); });
        return result;
    }
};

// What a getter must give for a record the card holds.
std::vector<uint8_t> expectedOf(const SettingRow& row, const std::vector<uint16_t>& data) {
    switch (row.family) {
        case SettingFamily::Value: {
            // The record's word is widened to the getter's 32 bits, low byte first: a word of
            // 0x0102 gives 02 01 00 00. An empty record counts as 0.
            const uint16_t v = data.empty() ? 0 : data[0];
            return {uint8_t(v), uint8_t(v >> 8), 0, 0};
        }
        case SettingFamily::String:
            return sim::rq630::countedStringBytes(data);
        case SettingFamily::Address: {
            auto b = bytes::bytesOf(data);
            // An address is compared as exactly six bytes: longer record data is cut, shorter data
            // is filled up with zeros.
            b.resize(6);
            return b;
        }
        default:
            return bytes::bytesOf(data);
    }
}

TEST_F(LibraryOnMachine, EveryGetterReturnsTheAdaptersValue) {
    for (const auto& row : SettingTable()) {
        if (!row.getName || row.record == kGroupAddresses) continue;
        SCOPED_TRACE(row.getName);
        uint32_t result = 0;
        const std::vector<uint8_t> got = get(row, result);
        EXPECT_EQ(result, QL_SUCCESS);
        EXPECT_EQ(returnString(), configapitest::normalReturnLine(row));
        // The radio status and the AP mode are checked against fixed values before the general
        // branch, because their answers are not compared with a card record.
        if (row.family == SettingFamily::RadioStatus) {
            EXPECT_EQ(got, std::vector<uint8_t>({1, 0, 0, 0})) << "the radio is on";
        } else if (row.record == RID_AP_MODE) {
            EXPECT_EQ(got, std::vector<uint8_t>({0, 0, 0, 0})) << "the driver's own AP mode";
        } else {
            const std::vector<uint16_t>* data = card().data(row.record);
            // Has to be an ASSERT: the next line dereferences the pointer. A missing record
            // therefore ends the test and leaves the remaining rows unchecked.
            ASSERT_NE(data, nullptr) << "the card holds the record";
            EXPECT_EQ(got, expectedOf(row, *data));
        }
    }
}

// The cases run in order on one machine, so each starts from what the earlier ones left. A case
// keeps the number sent apart from the number read back, since a successful set need not change
// what the getter gives.
TEST_F(LibraryOnMachine, EverySetterHasTheEffectTheDriversCopyAllowsAtTheApply) {
    const std::vector<uint8_t> mac{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    // An owned copy, because the encryption case takes size() + 1 characters: std::string
    // guarantees a zero after its last character, which a view would not.
    const std::string keyText(defaultEncryptionText());
    std::vector<configapitest::SetterCase> cases = configapitest::valueSetterCases();
    // Appended after the value cases. The radio's off case must stay ahead of its on case, as the
    // port check after the loop expects the radio to be on.
    cases.insert(
        cases.end(),
        {
            {"QLOwnMACAddressSet", 0, mac, 0, "no registry address to replay"},
            {"QLWDSAddressSet", 0, mac, 0, "the card keeps it"},
            {"QLSSIDSet", 0, bytesOf("Tarnet"), 0, "kept whole and replayed"},
            {"QLOwnNameSet", 0, bytesOf("STA-7"), 0, "kept whole and replayed"},
            {"QLDesiredSSIDSet", 0, bytesOf("Home"), 0, "no apply"},
            {"QLScanSSIDSet", 0, bytesOf("Probe"), 0, "no apply"},
            {"QLEncryptionSet", 0, bytesOf(std::string(keyText.c_str(), keyText.size() + 1)), 0,
             "kept for the next start"},
            {"QLRadioStatusSet", 0, {}, 0, "the radio goes off at the apply"},
            {"QLRadioStatusSet", 1, {}, 1, "and on again"},
            {"QLAPModeSet", 1, {}, 1, "the driver answers its kept value"},
        });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setter) + ": " + c.why);
        const SettingRow& row = rowBySetter(c.setter);
        EXPECT_EQ(set(row, c.bytes, c.number), QL_SUCCESS) << returnString();
        uint32_t result = 0;
        switch (row.family) {
            case SettingFamily::Value:
            case SettingFamily::RadioStatus: {
                const std::vector<uint8_t> got = get(row, result);
                EXPECT_EQ(result, QL_SUCCESS);
                EXPECT_EQ(got, std::vector<uint8_t>(
                                   {uint8_t(c.readBack), uint8_t(c.readBack >> 8), 0, 0}));
                break;
            }
            case SettingFamily::Encryption:
                break;  // no getter: the key text is the driver's until its next start
            default:
                // Strings, addresses and other byte settings must come back exactly as sent, in
                // length as well as content.
                EXPECT_EQ(get(row, result), c.bytes);
                EXPECT_EQ(result, QL_SUCCESS);
        }
    }
    EXPECT_TRUE(m_.device().mac().portEnabled(0)) << "the access point's port on";
    uint32_t result = 0;
    EXPECT_EQ(get(rowBySetter("QLPromiscuousModeSet"), result), std::vector<uint8_t>({0, 0, 0, 0}))
        << "written through QLWakeOnLANSet";
}

TEST_F(LibraryOnMachine, AValueOutsideItsRangeIsRefusedWithItsTextAndTheCardKeepsItsValue) {
    for (const auto& row : SettingTable()) {
        if (!row.setName || !row.rangeText) continue;
        const std::vector<uint16_t>* before = card().data(row.setRecord);
        // A copy, not the pointer, so that a change on the card shows up in the later comparison.
        // A record the card lacks is treated as empty.
        const std::vector<uint16_t> held = before ? *before : std::vector<uint16_t>{};
        // Tries the nearest value above the range and the largest 32-bit one, plus the nearest
        // below if there is one. A range of 1 to 14 gives 15, 0xFFFFFFFF and 0. With a minimum of
        // 0, subtracting 1 would wrap to 0xFFFFFFFF, which is already in the list.
        std::vector<uint32_t> outside{row.maximum + 1, 0xFFFFFFFF};
        if (row.minimum > 0) outside.push_back(row.minimum - 1);
        for (uint32_t v : outside) {
            SCOPED_TRACE(std::string(row.setName) + " " + std::to_string(v));
            EXPECT_EQ(set(row, {}, v), QL_INVALID_PARAMETER);
            // The row's range text stands between the brackets, so the whole line is compared;
            // 0x2329 and 9001 are the same code in hexadecimal and decimal.
            EXPECT_EQ(returnString(), std::string("\n<<< function <") + row.setName +
                                          "> returned [" + row.rangeText +
                                          "] (QL_INVALID_PARAMETER, 0x2329, 9001)\n");
        }
        // Looked up afresh once the row's refused values have been sent, so a single comparison
        // covers them together.
        const std::vector<uint16_t>* after = card().data(row.setRecord);
        EXPECT_EQ(after ? *after : std::vector<uint16_t>{}, held) << row.setName;
    }
    EXPECT_TRUE(m_.device().mac().portEnabled(0));
}

TEST_F(LibraryOnMachine, TheRadioGoesOffAndComesBackOnAndTheSwitchTakesASecond) {
    const SettingRow& row = rowBySetter("QLRadioStatusSet");
    uint32_t result = 0;
    for (uint32_t on : {0u, 1u}) {
        SCOPED_TRACE(on);
        const auto start = m_.scheduler().now();
        EXPECT_EQ(set(row, {}, on), QL_SUCCESS);
        // Measured on the simulated clock and before the getter runs, so the second must pass
        // inside the setter call itself.
        EXPECT_GE(m_.scheduler().now() - start, sched::ms(1000));
        EXPECT_EQ(get(row, result), std::vector<uint8_t>({uint8_t(on), 0, 0, 0}));
        EXPECT_EQ(m_.device().mac().portEnabled(0), on == 1);
    }
}

TEST_F(LibraryOnMachine, InAccessPointModeTheRadioComesBackOn) {
    // The enable's re-initialization keeps the access-point mode, so the
    // station check does not refuse the access-point image.
    const SettingRow& radio = rowBySetter("QLRadioStatusSet");
    uint32_t result = 0;
    // The mode has to be set before the radio is switched off and on, so that the enable runs with
    // it in place.
    EXPECT_EQ(set(rowBySetter("QLAPModeSet"), {}, 1), QL_SUCCESS);
    EXPECT_EQ(set(radio, {}, 0), QL_SUCCESS);
    EXPECT_EQ(set(radio, {}, 1), QL_SUCCESS);
    EXPECT_EQ(get(radio, result), std::vector<uint8_t>({1, 0, 0, 0}));
    EXPECT_TRUE(m_.device().mac().portEnabled(0));
}

TEST_F(LibraryOnMachine, TheGroupAddressListReadsBackWhatWasSet) {
    // Two six-byte addresses back to back, twelve bytes in all; the comparison below also requires
    // their order to be kept.
    const std::vector<uint8_t> groups{0x01, 0x00, 0x5E, 0x00, 0x00, 0x01,
                                      0x01, 0x00, 0x5E, 0x7F, 0xFF, 0xFA};
    const SettingRow& row = rowBySetter("QLGroupAddressesSet");
    uint32_t result = 0;
    EXPECT_EQ(set(row, groups, 0), QL_SUCCESS);
    EXPECT_EQ(get(row, result), groups);
    EXPECT_EQ(result, QL_SUCCESS);
}

}  // namespace
