/*
 * Reads a WEP key out of a request and applies key changes to the kept key text. Each change works
 * on an unpacked copy and ends with NDIS_STATUS_FAILURE if the text cannot be unpacked. Adding and
 * removing send the keys at once and then store them, while a status change is stored first and
 * reaches the card through QLReconfigure. The adapter's transmitKeyIndex is held beside the text
 * and must be kept in step with it; kNoTransmitKey means none is known.
 */
#include "driver/core/wep_requests.h"

#include <algorithm>
#include <optional>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "driver/core/core.h"
#include "driver/core/kept_keys.h"
#include "driver/core/put_record.h"
#include "driver/cxf/cxf.h"

using namespace kern;

namespace {

constexpr ULONG kWepHeadBytes = 12;  // Length, KeyIndex, KeyLength
constexpr uint32_t kMaxKeyIndex = 3;

void putTransmitKey(QLAdapter& a) {
    putRecord(*a.ifb, RID_TX_KEY_ID, {a.transmitKeyIndex});
}

void putKeys(QLAdapter& a, const recEncryption& keys) {
    CXFPutInfo(*a.ifb, defaultKeysRecord(keys));
}

// One slot changed: the keys go to the card and back into the kept text.
NDIS_STATUS replaceKey(QLAdapter& a, recEncryption& keys, uint16_t slot, const EncryptionKey& key) {
    keys.keys[slot] = key;
    putKeys(a, keys);
    keepKeys(a.kept.encryption, keys);
    return NDIS_STATUS_SUCCESS;
}

}  // namespace

NDIS_STATUS QLReadWepKey(const uint8_t* buffer, ULONG length, PendingKey& key, ULONG* bytesNeeded) {
    // A null buffer reads as empty, whatever length says, and ends in the request for 12 bytes.
    bytes::Reader r(std::span<const uint8_t>(buffer, buffer ? length : 0));
    key.length = r.u32();
    key.keyIndex = r.u32();
    key.keyLength = r.u32();
    if (!r.ok()) {
        *bytesNeeded = kWepHeadBytes;
        return NDIS_STATUS_INVALID_LENGTH;
    }
    // Bit 31 is left out of the range check: 0x80000002 passes as index 2, while 4 is refused.
    if ((key.keyIndex & ~kTransmitKeyBit) > kMaxKeyIndex) return NDIS_STATUS_NOT_SUPPORTED;
    // Checked before the length is added to the header size, so that sum cannot wrap.
    if (key.keyLength > kMaxWepKeyBytes) return NDIS_STATUS_INVALID_LENGTH;
    // The structure's own length must cover its key and lie in the buffer.
    const ULONG whole = kWepHeadBytes + key.keyLength;
    // A 13-byte key needs 12 + 13 = 25 bytes, both in the buffer and by the structure's own
    // length.
    if (length < whole || key.length < whole || key.length > length) {
        *bytesNeeded = whole;
        return NDIS_STATUS_INVALID_LENGTH;
    }
    // Cleared first, so the bytes behind a 5-byte key are zero and not left from an earlier one.
    key.key = {};
    r.copy(std::span<uint8_t>(key.key).first(key.keyLength));
    return NDIS_STATUS_SUCCESS;
}

NDIS_STATUS QLAddWepKey(QLAdapter& a, const PendingKey& key) {
    std::optional<recEncryption> keys = keptKeys(a.kept.encryption);
    if (!keys) return NDIS_STATUS_FAILURE;
    const auto slot = static_cast<uint16_t>(key.keyIndex & kMaxKeyIndex);
    const bool transmit = (key.keyIndex & kTransmitKeyBit) != 0;
    // Remembered before it is overwritten: the index is not sent again when a transmit key
    // replaces the one in the same slot.
    const uint16_t before = a.transmitKeyIndex;
    if (transmit) {
        keys->transmitKey = slot;
        a.transmitKeyIndex = slot;
    }
    EncryptionKey k;
    // The cap bounds the copy below even for a key that did not come through QLReadWepKey.
    k.length = static_cast<uint16_t>(std::min(key.keyLength, kMaxWepKeyBytes));
    std::copy_n(key.key.begin(), k.length, k.bytes.begin());
    // No transmit key known: there is none to tell the card.
    if (!(transmit && before == slot) && a.transmitKeyIndex != kNoTransmitKey) putTransmitKey(a);
    return replaceKey(a, *keys, slot, k);
}

NDIS_STATUS QLRemoveWepKey(QLAdapter& a, uint32_t keyIndex) {
    std::optional<recEncryption> keys = keptKeys(a.kept.encryption);
    if (!keys) return NDIS_STATUS_FAILURE;
    const auto slot = static_cast<uint16_t>(keyIndex & kMaxKeyIndex);
    // With no index known, QLAddWepKey sends none until a key with bit 31 set is added or the keys
    // are reloaded.
    if (a.transmitKeyIndex == slot) a.transmitKeyIndex = kNoTransmitKey;
    // The length goes too: a zero key left installed would still be used.
    return replaceKey(a, *keys, slot, {});
}

NDIS_STATUS QLSetWepStatus(QLAdapter& a, uint32_t status) {
    std::optional<recEncryption> keys = keptKeys(a.kept.encryption);
    if (!keys) return NDIS_STATUS_FAILURE;
    const uint16_t enabled = status == 0 ? 1 : 0;
    // Only turning on is cut short; turning off reconfigures even when encryption is off already.
    if (enabled && keys->enabled) return NDIS_STATUS_SUCCESS;
    keys->enabled = enabled;
    keepKeys(a.kept.encryption, *keys);
    return QLReconfigure(&a);
}

NDIS_STATUS QLReloadWepKeys(QLAdapter& a) {
    // Must come before the unpacking, so that what is sent below is the restored text.
    restoreInitialKeys(a);
    std::optional<recEncryption> keys = keptKeys(a.kept.encryption);
    if (!keys) return NDIS_STATUS_FAILURE;
    a.encryptionEnabled = keys->enabled;
    putRecord(*a.ifb, RID_ENCRYPTION_SWITCH, {keys->enabled});
    if (a.defaultKeys) {
        a.transmitKeyIndex = kNoTransmitKey;
    } else {
        // The mask keeps the index within the four slots, 0 to 3.
        a.transmitKeyIndex = keys->transmitKey & kMaxKeyIndex;
        putTransmitKey(a);
    }
    putKeys(a, *keys);
    return NDIS_STATUS_SUCCESS;
}
