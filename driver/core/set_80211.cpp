// The core's 802.11 sets. While a tool blocks the adapter they succeed and
// change nothing. Those that change what the card associates with take the
// BSSID hold for their time; finding it taken, a key or a scan is left to
// the deferred work and any other is refused with NDIS_STATUS_RESOURCES.
#include <algorithm>

#include "adapter/shared/record_types.h"
#include "driver/core/bssid_hold.h"
#include "driver/core/core.h"
#include "driver/core/information.h"
#include "driver/core/kept_keys.h"
#include "driver/core/put_record.h"
#include "driver/core/ql_adapter.h"
#include "driver/core/scan.h"
#include "driver/core/wep_requests.h"
#include "driver/cxf/cxf.h"
#include "platform/kernel/ndis_oids.h"

using namespace kern;

namespace {

// Equal to the 16 name words of the SSID record at two characters a word, so a count within this
// limit cannot run past the record.
constexpr size_t kMaxSsidChars = 32;
constexpr uint32_t kMaxRecordValue = 0xFFFF;

bool connected(const QLAdapter& a) {
    return a.mediaState == NDIS_STATUS_MEDIA_CONNECT;
}

// Runs change under the hold; the hold taken by another: RESOURCES.
template <class Change>
NDIS_STATUS underHold(QLAdapter& a, Change change) {
    // Tested before the hold, so a blocked adapter answers success even while another party has
    // the hold.
    if (a.blocked) return NDIS_STATUS_SUCCESS;
    // The hold is a local and lasts until change has returned, so everything the change does to
    // the kept values and the card happens under it.
    BssidHold hold(a);
    if (!hold.taken()) return NDIS_STATUS_RESOURCES;
    return change();
}

// Takes a four-byte count and then that many name bytes. The buffer need not be a full
// NDIS_802_11_SSID: a four-character name passes with 8 bytes. The new name is built as a whole
// record first, so it can be compared with the kept one.
NDIS_STATUS setSsid(QLAdapter& a, InfoBuffer& b) {
    bytes::Reader r(b.bytes());
    const uint32_t chars = r.u32();
    // The count is bounded before it is used to take the name. Here the caller is asked for the
    // whole structure, below only for the bytes its own count calls for.
    if (!r.ok() || chars > kMaxSsidChars) return b.needs(sizeof(NDIS_802_11_SSID));
    const std::span<const uint8_t> name = r.take(chars);
    if (!r.ok()) return b.needs(4 + chars);
    b.setDone(chars);
    return underHold(a, [&] {
        auto& rec = a.kept.desiredSsid;
        // Starts all zero: the tail of a longer earlier name must not survive, and the comparison
        // below covers every word.
        decltype(rec.w) next{};
        // The length counts the words after itself: type, character count and 16 name words, 18
        // however short the name is.
        next[0] = 18;
        next[1] = RID_DESIRED_SSID;
        next[2] = static_cast<uint16_t>(chars);
        // The first character of each pair goes in the low byte: "abc" becomes 0x6261, 0x0063.
        for (size_t i = 0; i < chars; ++i)
            next[3 + i / 2] = static_cast<uint16_t>(next[3 + i / 2] | name[i] << (i % 2 ? 8 : 0));
        // Must be worked out before the kept record is overwritten on the next line.
        const bool changed = next != rec.w;
        rec.w = next;
        if (connected(a) && changed) QLIndicateMediaStatus(&a, NDIS_STATUS_MEDIA_DISCONNECT);
        // Lifts what disassociate set, even when the name is the same. It comes before
        // QLReconfigure because the port stays off through a reconfigure while the flag stands.
        InterlockedExchange(&a.disassociated, 0);
        // The state is read again after the report above. A link that still counts as connected is
        // left alone, as when the same name is set twice; otherwise the card is reconfigured to
        // take the name.
        return connected(a) ? NDIS_STATUS_SUCCESS : QLReconfigure(&a);
    });
}

// A kept value that the card takes at the next replay, which follows when
// it changed (always, when always).
NDIS_STATUS setAndReconfigure(QLAdapter& a, uint16_t& kept, uint16_t value, bool always) {
    return underHold(a, [&] {
        if (!always && kept == value) return NDIS_STATUS_SUCCESS;
        // Stored before the reconfigure, whose replay reads the kept value, and left stored
        // whatever QLReconfigure returns.
        kept = value;
        return QLReconfigure(&a);
    });
}

NDIS_STATUS setInfrastructureMode(QLAdapter& a, InfoBuffer& b) {
    const std::optional<uint32_t> mode = b.u32();
    if (!mode) return NDIS_STATUS_INVALID_LENGTH;
    // Every value other than infrastructure, unknown ones included, gives 1.
    const uint16_t createIbss = *mode == Ndis802_11Infrastructure ? 0 : 1;
    return setAndReconfigure(a, a.kept.createIbss.value(), createIbss, false);
}

NDIS_STATUS setAuthenticationMode(QLAdapter& a, InfoBuffer& b) {
    const std::optional<uint32_t> mode = b.u32();
    if (!mode) return NDIS_STATUS_INVALID_LENGTH;
    // Only shared gives 2; open and every other value give 1.
    const uint16_t authentication = *mode == Ndis802_11AuthModeShared ? 2 : 1;
    return setAndReconfigure(a, a.kept.authentication.value(), authentication, false);
}

// Unlike the two modes above, an unknown value is refused, and before anything kept has changed.
// The card's numbers do not follow the order of the cases: MAX_PSP is 2 and Fast_PSP is 1.
NDIS_STATUS setPowerMode(QLAdapter& a, InfoBuffer& b) {
    const std::optional<uint32_t> mode = b.u32();
    if (!mode) return NDIS_STATUS_INVALID_LENGTH;
    uint16_t pm;
    switch (*mode) {
        case Ndis802_11PowerModeCAM:
            pm = 0;
            break;
        case Ndis802_11PowerModeMAX_PSP:
            pm = 2;
            break;
        case Ndis802_11PowerModeFast_PSP:
            pm = 1;
            break;
        default:
            return NDIS_STATUS_INVALID_DATA;
    }
    // Passes true, so setting the same mode again still reconfigures the card.
    return setAndReconfigure(a, a.kept.powerManagement.value(), pm, true);
}

NDIS_STATUS setRtsThreshold(QLAdapter& a, InfoBuffer& b) {
    const std::optional<uint32_t> threshold = b.u32();
    if (!threshold) return NDIS_STATUS_INVALID_LENGTH;
    // The card's record holds 16 bits.
    if (*threshold > kMaxRecordValue) return NDIS_STATUS_INVALID_DATA;
    return underHold(a, [&] {
        // Goes to the card at once without a reconfigure, so a link is not disturbed for it; the
        // kept copy serves later replays.
        a.kept.rtsThreshold.value() = static_cast<uint16_t>(*threshold);
        putKept(*a.ifb, a.kept.rtsThreshold.words());
        return NDIS_STATUS_SUCCESS;
    });
}

NDIS_STATUS addWep(QLAdapter& a, InfoBuffer& b) {
    PendingKey key;
    ULONG needed = 0;
    // QLReadWepKey fills needed only when the lengths do not fit the buffer. A bad index or a key
    // over 13 bytes leaves it 0, and the bare status is returned because a larger buffer would not
    // help.
    if (const NDIS_STATUS s = QLReadWepKey(b.bytes().data(), b.length(), key, &needed);
        s != NDIS_STATUS_SUCCESS)
        return needed ? b.needs(needed, s) : s;
    b.setDone(key.keyLength);
    if (a.blocked) return NDIS_STATUS_SUCCESS;
    BssidHold hold(a);
    if (hold.taken()) return QLAddWepKey(a, key);
    // One key waits at a time.
    if (InterlockedCompareExchange(&a.pendingAddKey, kPendingKeyWriting, 0) != 0)
        return NDIS_STATUS_RESOURCES;
    // The exchange above moved the state from 0 to writing, so no other caller of this function
    // fills the slot meanwhile. Ready is set only after the whole key is copied, or a half-written
    // key could be taken up.
    a.pendingKey = key;
    InterlockedExchange(&a.pendingAddKey, kPendingKeyReady);
    return NDIS_STATUS_SUCCESS;
}

NDIS_STATUS removeWep(QLAdapter& a, InfoBuffer& b) {
    const std::optional<uint32_t> index = b.u32();
    if (!index) return NDIS_STATUS_INVALID_LENGTH;
    if (a.blocked) return NDIS_STATUS_SUCCESS;
    return QLRemoveWepKey(a, *index);
}

NDIS_STATUS setWepStatus(QLAdapter& a, InfoBuffer& b) {
    const std::optional<uint32_t> status = b.u32();
    if (!status) return NDIS_STATUS_INVALID_LENGTH;
    return underHold(a, [&] { return QLSetWepStatus(a, *status); });
}

NDIS_STATUS reloadDefaults(QLAdapter& a, InfoBuffer& b) {
    const std::optional<uint32_t> what = b.u32();
    if (!what) return NDIS_STATUS_INVALID_LENGTH;
    // Any value other than the WEP keys succeeds and changes nothing, though it still needs the
    // hold.
    return underHold(a, [&] {
        return *what == Ndis802_11ReloadWEPKeys ? QLReloadWepKeys(a) : NDIS_STATUS_SUCCESS;
    });
}

// The port goes off and stays off, whatever is reconfigured, until an SSID
// is set.
NDIS_STATUS disassociate(QLAdapter& a) {
    if (a.blocked) return NDIS_STATUS_SUCCESS;
    // The answer when there is no link to drop; the flag at the end is set all the same.
    NDIS_STATUS status = NDIS_STATUS_ADAPTER_NOT_READY;
    if (connected(a)) {
        QLIndicateMediaStatus(&a, NDIS_STATUS_MEDIA_DISCONNECT);
        restoreInitialKeys(a);
        CXFDisablePort(*a.ifb, 0);
        InterlockedExchange(&a.cardState, kCardDisabled);
        status = NDIS_STATUS_SUCCESS;
    }
    // Set with or without a link, so that a card not yet associated also stays off until setSsid
    // clears it.
    InterlockedExchange(&a.disassociated, 1);
    return status;
}

NDIS_STATUS scan(QLAdapter& a) {
    if (a.blocked) return NDIS_STATUS_SUCCESS;
    BssidHold hold(a);
    if (!hold.taken()) {
        // A flag, not a count: several scans asked for while the hold is taken become one.
        InterlockedExchange(&a.pendingScan, 1);
        return NDIS_STATUS_SUCCESS;
    }
    // A scan already under way serves this request too, so a second one is not started.
    if (!a.scanPending) QLStartScan(a);
    return NDIS_STATUS_SUCCESS;
}

}  // namespace

// QLSetStandard passes on every OID it does not know itself, so the default here is the final
// answer for an unsupported set.
NDIS_STATUS QLSet80211(QLAdapter& a, NDIS_OID oid, InfoBuffer& b) {
    switch (oid) {
        case OID_802_11_SSID:
            return setSsid(a, b);
        case OID_802_11_INFRASTRUCTURE_MODE:
            return setInfrastructureMode(a, b);
        case OID_802_11_AUTHENTICATION_MODE:
            return setAuthenticationMode(a, b);
        case OID_802_11_RTS_THRESHOLD:
            return setRtsThreshold(a, b);
        case OID_802_11_POWER_MODE:
            return setPowerMode(a, b);
        case OID_802_11_ADD_WEP:
            return addWep(a, b);
        case OID_802_11_REMOVE_WEP:
            return removeWep(a, b);
        case OID_802_11_WEP_STATUS:
            return setWepStatus(a, b);
        case OID_802_11_RELOAD_DEFAULTS:
            return reloadDefaults(a, b);
        case OID_802_11_DISASSOCIATE:
            return disassociate(a);
        case OID_802_11_BSSID_LIST_SCAN:
            return scan(a);
        default:
            return NDIS_STATUS_NOT_SUPPORTED;
    }
}
