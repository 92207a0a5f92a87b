// The key requests on the kept key text: adding, removing, switching
// encryption, reloading the keys of initialization, a key left for the
// deferred work while the hold is taken, and the keys that let the card
// join the network that needs them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "adapter/shared/record_types.h"
#include "adapter/shared/wep_record.h"
#include "driver/core/kept_keys.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf_codes.h"
#include "driver/tests/core_fixture.h"
#include "driver/tests/info_fixture.h"
#include "driver/tests/req_fixture.h"

using namespace kern;
using coretest::CoreRig;
using infotest::Answer;
using infotest::set;
using infotest::setU32;
using infotest::wepBytes;

namespace {

// Sends the key requests to a started driver and compares three things: the answer, the encryption
// record the adapter keeps, and the records put to the fake card. A rig applies its configuration
// values, starts, runs for a second and clears the log, so that the puts a test then finds come
// from its own requests and not from initialization. A test that sends more than one request
// clears the log again where it needs to tell their puts apart. The last test uses the simulated
// card instead, where the proof is the network joined.
struct KeyRig : CoreRig {
    explicit KeyRig(const std::function<void(MapConfigSource&)>& values = {}) {
        start(values);
        m->runFor(sched::seconds(1));
        fake.log.clear();
    }
    // The length goes into the structure as given while the buffer keeps its real size, so a case
    // can make the two disagree: 40 declared over 17 bytes, for example.
    Answer add(uint32_t index, const std::vector<uint8_t>& key, int64_t length = -1) {
        return set(*m, adapter, OID_802_11_ADD_WEP, wepBytes(index, key, length));
    }
    Answer send(NDIS_OID oid, uint32_t value) { return setU32(*m, adapter, oid, value); }
    uint32_t wepStatus() { return infotest::query(*m, adapter, OID_802_11_WEP_STATUS, 4).u32(); }
    // If keptKeys gives nothing, a value-initialized record is compared, so no empty optional is
    // dereferenced.
    recEncryption kept() const { return keptKeys(a->kept.encryption).value_or(recEncryption{}); }
    // The keys record last sent, {33, 0xFCB0}: key n's length word.
    uint16_t sentKeyLength(size_t n) const {
        // A key takes 8 words with its length first, so key 2's length is word 16, and four keys
        // fill the 32 words after the type. The caller must have caused at least one such put,
        // since back() on an empty list is undefined.
        return putsOf(RID_DEFAULT_KEYS).back().data.at(8 * n);
    }
};

std::vector<uint8_t> thirteen() {
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
}
std::vector<uint8_t> five() {
    return {0x01, 0x02, 0x03, 0x04, 0x05};
}

// Both the answer and its effects are expected here. An empty transmitPut demands that no transmit
// key record is sent.
struct AddCase {
    const char* what;
    uint32_t index;
    std::vector<uint8_t> key;
    int64_t length;  // the structure's own length field, -1 for 12 + key
    NDIS_STATUS status;
    ULONG needed;
    std::vector<uint16_t> transmitPut;  // 0xFCB1 puts
    uint16_t transmitAfter;
};

TEST(KeyRequests, AddedKeyIsKeptSentAndMayBecomeTheTransmitKey) {
    // Slot and transmit key come from one index: 0x80000002 stores key 2 and selects it. Selecting
    // the key already in use sends no transmit record, while leaving bit 31 out sends the current
    // one again. Where the length field is wrong, 17 bytes are needed, 12 of header and 5 of key;
    // a key that is too long is answered with 0.
    const AddCase cases[] = {
        {"bit 31: key 2 becomes the transmit key",
         0x80000002,
         thirteen(),
         -1,
         NDIS_STATUS_SUCCESS,
         0,
         {2},
         2},
        {"bit 31 on the transmit key already",
         0x80000000,
         five(),
         -1,
         NDIS_STATUS_SUCCESS,
         0,
         {},
         0},
        {"without bit 31 the transmit key is told again",
         0x00000001,
         five(),
         -1,
         NDIS_STATUS_SUCCESS,
         0,
         {0},
         0},
        {"index 4", 4, five(), -1, NDIS_STATUS_NOT_SUPPORTED, 0, {}, 0},
        {"index 4 with bit 31", 0x80000004, five(), -1, NDIS_STATUS_NOT_SUPPORTED, 0, {}, 0},
        {"a per-station key", 0x40000000, five(), -1, NDIS_STATUS_NOT_SUPPORTED, 0, {}, 0},
        {"14 key bytes",
         0x80000001,
         std::vector<uint8_t>(14, 7),
         -1,
         NDIS_STATUS_INVALID_LENGTH,
         0,
         {},
         0},
        {"length field short of the key",
         0x80000001,
         five(),
         16,
         NDIS_STATUS_INVALID_LENGTH,
         17,
         {},
         0},
        {"length field beyond the buffer",
         0x80000001,
         five(),
         40,
         NDIS_STATUS_INVALID_LENGTH,
         17,
         {},
         0},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.what);
        KeyRig r;
        ASSERT_TRUE(r.a);
        // The rows count on key 0 being selected at the start; otherwise the second one would see
        // a transmit put.
        ASSERT_EQ(r.a->transmitKeyIndex, 0) << "from the replay of the built-in record";
        const Answer a = r.add(c.index, c.key, c.length);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.needed, c.needed);
        std::vector<uint16_t> transmitPuts;
        for (const FakeRequest& p : r.putsOf(RID_TX_KEY_ID)) transmitPuts.push_back(p.data.at(0));
        EXPECT_EQ(transmitPuts, c.transmitPut);
        EXPECT_EQ(r.a->transmitKeyIndex, c.transmitAfter);
        // The low two bits pick the slot. Index 4 would give slot 0, but such rows are refused and
        // leave the loop body before the slot is used.
        const size_t slot = c.index & 3;
        // A refused key must leave no trace, neither on the card nor in the kept record.
        if (c.status != NDIS_STATUS_SUCCESS) {
            EXPECT_TRUE(r.putsOf(RID_DEFAULT_KEYS).empty());
            EXPECT_EQ(r.kept(), defaultEncryptionRecord());
            continue;
        }
        // The bytes read count the key alone, 5 or 13, without the 12 bytes before it.
        EXPECT_EQ(a.done, c.key.size());
        const recEncryption kept = r.kept();
        EXPECT_EQ(kept.keys[slot].length, c.key.size());
        EXPECT_TRUE(std::equal(c.key.begin(), c.key.end(), kept.keys[slot].bytes.begin()));
        EXPECT_EQ(kept.transmitKey, c.transmitAfter);
        EXPECT_EQ(r.sentKeyLength(slot), c.key.size());
    }
    EXPECT_EQ(KeyRig().add(0x80000001, five(), -1).done, 5u);
}

TEST(KeyRequests, RemovingTheTransmitKeyLeavesNoneAndEmptiesItsSlot) {
    KeyRig r;
    ASSERT_TRUE(r.a);
    r.add(0x80000002, thirteen());
    // A transmit key exists but encryption is off, which reads as disabled. Once the key is gone
    // the same query says that it is absent.
    EXPECT_EQ(r.wepStatus(), Ndis802_11WEPDisabled);
    r.fake.log.clear();
    EXPECT_EQ(r.send(OID_802_11_REMOVE_WEP, 2).status, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(r.wepStatus(), Ndis802_11WEPKeyAbsent);
    EXPECT_EQ(r.kept().keys[2], EncryptionKey{}) << "length and bytes";
    EXPECT_EQ(r.sentKeyLength(2), 0);
    r.fake.log.clear();
    // Adding without bit 31 normally repeats the transmit key, as the second key of the table
    // above shows, so silence here proves that none is selected.
    r.add(1, five());
    EXPECT_TRUE(r.putsOf(RID_TX_KEY_ID).empty()) << "no transmit key to tell";
}

TEST(KeyRequests, WepStatusSwitchesEncryptionThroughTheReplay) {
    KeyRig r;
    ASSERT_TRUE(r.a);
    EXPECT_EQ(r.send(OID_802_11_WEP_STATUS, Ndis802_11WEPEnabled).status, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(r.kept().enabled, 1);
    ASSERT_FALSE(r.putsOf(RID_ENCRYPTION_SWITCH).empty());
    EXPECT_EQ(r.putsOf(RID_ENCRYPTION_SWITCH).back().data.at(0), 1);
    EXPECT_EQ(r.wepStatus(), Ndis802_11WEPEnabled);
    // The log must be empty before the repeated request, because a put of 0xFC07 is taken as the
    // sign of a replay.
    r.fake.log.clear();
    r.send(OID_802_11_WEP_STATUS, Ndis802_11WEPEnabled);
    EXPECT_TRUE(r.putsOf(0xFC07).empty()) << "on already: no replay";
    // Asking for "key absent" switches encryption off. The query then answers disabled, not
    // absent, since the transmit key is still known.
    r.send(OID_802_11_WEP_STATUS, Ndis802_11WEPKeyAbsent);
    EXPECT_EQ(r.kept().enabled, 0);
    EXPECT_FALSE(r.putsOf(0xFC07).empty());
    EXPECT_EQ(r.wepStatus(), Ndis802_11WEPDisabled);
}

struct ReloadCase {
    const char* what;
    bool registryKeys;
    uint32_t value;
    std::vector<uint16_t> transmitPut;
    uint32_t wepStatus;
};

TEST(KeyRequests, ReloadPutsTheKeysOfInitializationBack) {
    recEncryption registry = defaultEncryptionRecord();
    // Three fields differ from the built-in record, so the reload must bring back a transmit key,
    // the switch and a key length that the other row does not have.
    registry.transmitKey = 1;
    registry.enabled = 1;
    registry.keys[1].length = 5;
    // The count is passed along, so the string takes exactly that many characters and needs no
    // terminating zero. It copies them before the temporary text is gone.
    const std::string text(encryptionText(registry).data(), kEncryptionTextChars);
    const ReloadCase cases[] = {
        {"built-in keys: no transmit key known",
         false,
         Ndis802_11ReloadWEPKeys,
         {},
         Ndis802_11WEPKeyAbsent},
        {"the registry's keys", true, Ndis802_11ReloadWEPKeys, {1}, Ndis802_11WEPEnabled},
    };
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.what);
        KeyRig r([&](MapConfigSource& v) {
            if (c.registryKeys) v.setString("Encryption", text);
        });
        ASSERT_TRUE(r.a);
        // Copied before the requests below change the record, to be compared word for word with
        // what the reload leaves.
        const std::array<uint16_t, 66> initial = r.a->kept.encryption.w;
        // Key 3 is in neither initial record, so its length must be 0 again in the put that the
        // reload sends.
        r.add(0x80000003, thirteen());
        r.send(OID_802_11_WEP_STATUS, Ndis802_11WEPDisabled);
        r.fake.log.clear();
        EXPECT_EQ(r.send(OID_802_11_RELOAD_DEFAULTS, c.value).status, NDIS_STATUS_SUCCESS);
        EXPECT_EQ(r.a->kept.encryption.w, initial);
        std::vector<uint16_t> transmitPuts;
        for (const FakeRequest& p : r.putsOf(RID_TX_KEY_ID)) transmitPuts.push_back(p.data.at(0));
        EXPECT_EQ(transmitPuts, c.transmitPut);
        ASSERT_EQ(r.putsOf(RID_ENCRYPTION_SWITCH).size(), 1u);
        EXPECT_EQ(r.putsOf(RID_ENCRYPTION_SWITCH)[0].data.at(0), c.registryKeys ? 1 : 0);
        EXPECT_EQ(r.sentKeyLength(3), 0);
        // With the built-in keys a fresh start selects key 0, but the reload selects none, hence
        // the absent key here.
        EXPECT_EQ(r.wepStatus(), c.wepStatus);
    }
    KeyRig other;
    other.add(0x80000003, thirteen());
    other.fake.log.clear();
    // A value other than Ndis802_11ReloadWEPKeys succeeds without sending anything.
    EXPECT_EQ(other.send(OID_802_11_RELOAD_DEFAULTS, 1).status, NDIS_STATUS_SUCCESS);
    EXPECT_TRUE(other.fake.log.empty()) << "nothing else is reloaded";
}

TEST(KeyRequests, KeyTextThatIsNoWholeRecordIsNeverUnscrambled) {
    KeyRig r;
    ASSERT_TRUE(r.a);
    // Word 0 is the record's length. Each of the three requests reads the kept keys first, so each
    // must fail before it sends anything.
    r.a->kept.encryption.w[0] = 40;  // a tool's put of a shorter text
    EXPECT_EQ(r.add(0x80000001, five()).status, NDIS_STATUS_FAILURE);
    EXPECT_EQ(r.send(OID_802_11_REMOVE_WEP, 1).status, NDIS_STATUS_FAILURE);
    EXPECT_EQ(r.send(OID_802_11_WEP_STATUS, Ndis802_11WEPEnabled).status, NDIS_STATUS_FAILURE);
    EXPECT_TRUE(r.fake.log.empty());
}

TEST(KeyRequests, KeyAddedWhileTheHoldIsTakenIsSentByTheDeferredWork) {
    KeyRig r;
    ASSERT_TRUE(r.a);
    // Taken by hand, as if other work had it. The add is answered with success before anything is
    // sent, and its key waits in the single pending place.
    r.a->bssidHold = 1;
    EXPECT_EQ(r.add(0x80000001, five()).status, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(r.add(0x80000002, five()).status, NDIS_STATUS_RESOURCES) << "one key waits at a time";
    r.m->runFor(sched::seconds(1));
    EXPECT_TRUE(r.putsOf(RID_DEFAULT_KEYS).empty()) << "still held";
    r.a->bssidHold = 0;
    r.m->runFor(sched::seconds(1));
    EXPECT_EQ(r.a->pendingAddKey, 0);
    // Exactly one put: the key that was refused for want of a place is not sent later either.
    ASSERT_EQ(r.putsOf(RID_DEFAULT_KEYS).size(), 1u);
    EXPECT_EQ(r.sentKeyLength(1), 5);
    // Bit 31 is honoured by the deferred work too, although the request was answered long before.
    EXPECT_EQ(r.a->transmitKeyIndex, 1);
    EXPECT_EQ(r.kept().keys[1].length, 5);
}

TEST(KeyRequests, KeyAndEncryptionLetTheCardJoinTheNetworkThatNeedsThem) {
    reqtest::RunningAdapter a;
    EXPECT_EQ(set(a.m, a.adapter, OID_802_11_ADD_WEP, wepBytes(0x80000000, five())).status,
              NDIS_STATUS_SUCCESS);
    EXPECT_EQ(setU32(a.m, a.adapter, OID_802_11_WEP_STATUS, Ndis802_11WEPEnabled).status,
              NDIS_STATUS_SUCCESS);
    // Both requests are answered before the card has joined, so simulated time must pass before
    // the name is asked for.
    a.m.runFor(sched::seconds(2));
    const Answer ssid = infotest::query(a.m, a.adapter, OID_802_11_SSID, 36);
    // The name follows a 4-byte length, and u32() reads that length to find its end.
    EXPECT_EQ(
        std::string(ssid.bytes.begin() + 4, ssid.bytes.begin() + 4 + std::ptrdiff_t(ssid.u32())),
        "tarnet-office");
    EXPECT_EQ(infotest::query(a.m, a.adapter, OID_802_11_WEP_STATUS, 4).u32(),
              Ndis802_11WEPEnabled);
    EXPECT_EQ(a.card().violations().total(), 0u);
}

}  // namespace
