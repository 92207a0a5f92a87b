// The replay of the kept records: its order for a station and an access
// point, the channel rule, the keys, and the multicast list and packet
// filter that NDIS sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/shared/wep_record.h"
#include "driver/core/put_record.h"
#include "driver/cxf/cxf_codes.h"
#include "driver/tests/core_fixture.h"

using namespace kern;
using coretest::CoreRig;

namespace {

// Clears the log first, so the puts a test reads afterwards come from this replay alone. The
// status starts as pending, which no test expects, so a call that never ran cannot pass for a
// success.
NDIS_STATUS apply(CoreRig& r) {
    NDIS_STATUS status = NDIS_STATUS_PENDING;
    r.fake.log.clear();
    r.run([&] { status = QLApplyConfiguration(r.a); });
    return status;
}

// The kept 0x0900 record holding this text (102 characters, or any other).
void keepKeyText(CoreRig& r, std::string_view text) {
    // The text is packed two characters to a word; dividing and multiplying by 2 drops an odd last
    // character.
    LTV record = ltvFromBytes(RID_KEY_TEXT,
                              {reinterpret_cast<const uint8_t*>(text.data()), text.size() / 2 * 2});
    ASSERT_TRUE(keepWhole(keptRecord(r.a->kept, RID_KEY_TEXT), record));
}

// Cuts the text at its fixed length, so nothing that may follow it in the buffer gets into the
// string.
std::string textOf(const recEncryption& record) {
    const auto text = encryptionText(record);
    return std::string(text.data(), kEncryptionTextChars);
}

TEST(ApplyConfiguration, StationRecordsGoInTheirOrder) {
    CoreRig r;
    r.start([](MapConfigSource& c) {
        c.setString("OwnName", "Empfang");
        c.setString("OwnSSID", "Hof");
        c.setString("NetworkAddress", "02544E000042");
    });
    ASSERT_TRUE(r.a);
    const uint8_t group[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
    // The list is set before the replay because an empty one puts nothing; with it, 0xFC80 has its
    // place in the order below.
    r.run([&] { QLSetMulticastList(r.a, group, 1); });
    EXPECT_EQ(apply(r), NDIS_STATUS_SUCCESS);
    // The whole sequence is compared, so a missing, extra or swapped put fails. 0xFC23 is expected
    // twice, as the sixth and the tenth put.
    const std::vector<uint16_t> expected{0xFC07, 0xFC06, 0xFC03, 0xFC83, 0xFC25, 0xFC23,
                                         0xFC0E, 0xFC01, 0xFC21, 0xFC23, 0xFC00, 0xFC84,
                                         0xFC09, 0xFC0B, 0xFC0C, 0xFC81, 0xFC02, 0xFC05,
                                         0xFC0D, 0xFC04, 0xFC80, 0xFC20, 0xFCB1, 0xFCB0};
    EXPECT_EQ(r.configurationPuts(), expected);
}

TEST(ApplyConfiguration, AccessPointSendsItsOwnRecordsAndNoneOfTheStations) {
    CoreRig r;
    r.start([](MapConfigSource& c) { c.setDword("APMode", 1); });
    ASSERT_TRUE(r.a);
    EXPECT_EQ(apply(r), NDIS_STATUS_SUCCESS);
    // The first six and the last three puts match the station's. Between them come 0xFC10, 0xFC17,
    // 0xFC18, 0xFC22 and 0xFC24, which a station does not send, while station records such as
    // 0xFC00 and 0xFC84 must be absent.
    const std::vector<uint16_t> expected{0xFC07, 0xFC06, 0xFC03, 0xFC83, 0xFC25, 0xFC23,
                                         0xFC21, 0xFC23, 0xFC10, 0xFC17, 0xFC18, 0xFC22,
                                         0xFC24, 0xFC20, 0xFCB1, 0xFCB0};
    EXPECT_EQ(r.configurationPuts(), expected);
}

TEST(ApplyConfiguration, AdHocCellOrAccessPointWithoutAChannelTakesChannel10) {
    // Channel 10 stands in only when the configured channel is 0 and the adapter creates a cell or
    // is an access point. A configured 6 is sent as it is, and a plain station sends its 0.
    struct Case {
        uint32_t createIbss, apMode, channel;
        uint16_t sent;
    } cases[] = {{1, 0, 0, 10}, {0, 1, 0, 10}, {1, 0, 6, 6}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        // A fresh rig for each case, since the replay writes the chosen channel back into the kept
        // record.
        CoreRig r;
        r.start([&](MapConfigSource& cfg) {
            cfg.setDword("CreateIBSS", c.createIbss);
            cfg.setDword("APMode", c.apMode);
            cfg.setDword("OwnChannel", c.channel);
        });
        ASSERT_TRUE(r.a);
        apply(r);
        const auto channel = r.putsOf(0xFC03);
        ASSERT_EQ(channel.size(), 1u);
        EXPECT_EQ(channel[0].data, std::vector<uint16_t>{c.sent});
        // The kept record must hold the value sent, so a replaced 0 now reads 10.
        EXPECT_EQ(r.a->kept.ownChannel.value(), c.sent) << "it stays";
    }
}

TEST(ApplyConfiguration, KeysAreSentFromASoundKeyTextOnly) {
    recEncryption good = defaultEncryptionRecord();
    // 6 is binary 110; its low two bits give 2, the index expected further down.
    good.transmitKey = 6;  // only the low two bits count
    good.enabled = 1;
    good.keys[2].length = 13;
    for (size_t i = 0; i < 13; ++i) good.keys[2].bytes[i] = static_cast<uint8_t>(0x30 + i);
    recEncryption longKey = good;
    // One byte over the limit of 13, in a key other than the transmit key, so the check has to
    // cover more than the key in use.
    longKey.keys[1].length = 14;
    std::string outOfRange = textOf(good);
    outOfRange[40] = '~';

    struct Case {
        const char* what;
        std::string text;  // empty: the kept record has length 0
        bool sound;
    } cases[] = {
        {"a sound record", textOf(good), true},
        {"no keys at all", "", true},
        {"100 characters", textOf(good).substr(0, 100), false},
        {"a key longer than 13 bytes", textOf(longKey), false},
        {"a character the scrambler never writes", outOfRange, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoreRig r;
        r.start();
        ASSERT_TRUE(r.a);
        if (c.text.empty()) {
            // Word 0 is the record's length. At 0 there are no keys, which is no error: the replay
            // succeeds and just sends no keys record.
            keptRecord(r.a->kept, RID_KEY_TEXT)[0] = 0;
        } else {
            keepKeyText(r, c.text);
        }
        const NDIS_STATUS status = apply(r);
        EXPECT_EQ(status, c.sound ? NDIS_STATUS_SUCCESS : NDIS_STATUS_FAILURE);
        EXPECT_EQ(r.a->ifb->f.errors & kErrorBadKeyRecord, c.sound ? 0 : kErrorBadKeyRecord);
        if (!c.sound) {
            // A bad key text must leave the card disabled, so it never runs with keys other than
            // those configured.
            EXPECT_EQ(r.a->cardState, kCardDisabled);
        }
        const auto keys = r.putsOf(RID_DEFAULT_KEYS);
        if (!c.sound || c.text.empty()) {
            EXPECT_TRUE(keys.empty());
            continue;
        }
        // The switch carries the enabled value 1, and 0xFCB1 carries the transmit index already
        // reduced from 6 to 2.
        EXPECT_EQ(r.putsOf(0xFC20).at(0).data, std::vector<uint16_t>{1});
        EXPECT_EQ(r.putsOf(0xFCB1).at(0).data, std::vector<uint16_t>{2});
        EXPECT_EQ(r.a->transmitKeyIndex, 2);
        EXPECT_EQ(r.a->encryptionEnabled, 1);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].data, defaultKeysRecord(good).words);
        // The length constant counts the type word as well, so the data is one word shorter.
        EXPECT_EQ(keys[0].data.size(), kDefaultKeysLength - 1u);
    }
}

TEST(MulticastList, AtMost32AddressesAreSentAndKept) {
    CoreRig r;
    r.start();
    ASSERT_TRUE(r.a);
    std::vector<uint8_t> groups(40 * 6);
    // Each six-byte address starts with 0x01, whose lowest bit marks a group address; the other
    // bytes hold their own position, at most 239, so none wraps.
    for (size_t i = 0; i < groups.size(); ++i)
        groups[i] = static_cast<uint8_t>(i % 6 == 0 ? 0x01 : i);
    r.run([&] { EXPECT_EQ(QLSetMulticastList(r.a, groups.data(), 40), NDIS_STATUS_SUCCESS); });
    const auto sent = r.putsOf(0xFC80);
    ASSERT_EQ(sent.size(), 1u);
    // 32 addresses of 6 bytes are 192 bytes or 96 words; the kept length is 97 because it counts
    // the type word too.
    EXPECT_EQ(sent[0].data.size(), 96u);
    EXPECT_EQ(r.a->kept.multicastList.length(), 97);
    // The first two bytes are 0x01 and 0x01, the second being its own index.
    EXPECT_EQ(sent[0].data[0], 0x0101);
}

TEST(MulticastList, AnEmptyListPutsNothingAndTheLastListIsKept) {
    CoreRig r;
    r.start();
    ASSERT_TRUE(r.a);
    const uint8_t group[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
    r.run([&] { QLSetMulticastList(r.a, group, 1); });
    // Drops the put of the first list, so that only the effect of the empty one is looked at.
    r.fake.log.clear();
    r.run([&] { QLSetMulticastList(r.a, nullptr, 0); });
    EXPECT_TRUE(r.putsOf(0xFC80).empty());
    // One address is three words, plus the type makes 4. The data starts at w[2], after the length
    // and the type, and bytes 01 00 read as 0x0001.
    EXPECT_EQ(r.a->kept.multicastList.length(), 4);
    EXPECT_EQ(r.a->kept.multicastList.w[2], 0x0001);
}

TEST(MulticastList, WhileBlockedTheListWaitsForTheNextEnable) {
    CoreRig r;
    r.start();
    ASSERT_TRUE(r.a);
    // Set by hand to stand for a blocked adapter: the call must keep the list yet put nothing at
    // all, hence the check for an empty log.
    r.a->blocked = 1;
    const uint8_t group[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x07};
    r.run([&] { QLSetMulticastList(r.a, group, 1); });
    EXPECT_TRUE(r.fake.log.empty());
    r.a->blocked = 0;
    r.enable();
    const auto sent = r.putsOf(0xFC80);
    ASSERT_EQ(sent.size(), 1u);
    // Bytes are paired low byte first, so the last pair 00 07 becomes 0x0700.
    EXPECT_EQ(sent[0].data, (std::vector<uint16_t>{0x0001, 0x005E, 0x0700}));
}

// The steps share one rig and build on each other, so their order matters. Bit 0x20 is the
// promiscuous bit: going from 0x0B to 0x2B sets it and puts 1, 0x29 keeps it and puts nothing,
// 0x01 drops it and puts 0. A refused filter leaves the kept one as it was.
TEST(PacketFilter, ServedFiltersAreKeptAndPromiscuousChangesReachTheCard) {
    CoreRig r;
    r.start();
    ASSERT_TRUE(r.a);
    struct Step {
        ULONG filter;
        NDIS_STATUS status;
        std::vector<std::vector<uint16_t>> promiscuousPuts;
        ULONG kept;
    } steps[] = {
        {0x0B, NDIS_STATUS_SUCCESS, {}, 0x0B},
        {0x0F, NDIS_STATUS_NOT_SUPPORTED, {}, 0x0B},  // all-multicast is not served
        {0x2B, NDIS_STATUS_SUCCESS, {{1}}, 0x2B},
        {0x29, NDIS_STATUS_SUCCESS, {}, 0x29},
        {0x01, NDIS_STATUS_SUCCESS, {{0}}, 0x01},
        {0x100, NDIS_STATUS_NOT_SUPPORTED, {}, 0x01},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.filter);
        r.fake.log.clear();
        NDIS_STATUS status = NDIS_STATUS_PENDING;
        r.run([&] { status = QLSetPacketFilter(r.a, s.filter); });
        EXPECT_EQ(status, s.status);
        // Collecting the data of all 0xFC85 puts checks their number along with their values, so a
        // needless repeat fails too.
        std::vector<std::vector<uint16_t>> puts;
        for (const auto& p : r.putsOf(0xFC85)) puts.push_back(p.data);
        EXPECT_EQ(puts, s.promiscuousPuts);
        EXPECT_EQ(r.a->packetFilter, s.kept);
    }
}

}  // namespace
