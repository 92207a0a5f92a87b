/*
 * Keeps the latest stored answer of each cacheable record type in a linked list on the device and
 * hands out copies while they are young enough. USBRequest stores after a synchronous get that
 * succeeded in full, and looks up when the bridge is retired. Both sides copy under cacheLock, so
 * a lookup cannot see a half-written entry. Age is judged only at lookup: an old entry stays until
 * a store overwrites or replaces it or USBCacheFree empties the list.
 */
#include "driver/usb/read_cache.h"

#include <algorithm>
#include <new>

#include "adapter/shared/record_types.h"
#include "driver/usb/spin_guard.h"

using namespace kern;

// An entry: this header, then length - 1 value words.
struct CacheEntry {
    CacheEntry* next;
    uint32_t capacity;  // bytes: record length x 2 + 18 when made
    uint32_t stampMs;
    uint16_t length;  // the record's length word
    uint16_t type;
};

namespace {

constexpr uint16_t kCacheable[] = {RID_OWN_MAC_ADDRESS,
                                   RID_DESIRED_SSID,
                                   RID_ENCRYPTION_SWITCH,
                                   RID_MICROWAVE_ROBUSTNESS,
                                   RID_PRI_IDENTITY,
                                   RID_NIC_SERIAL_NUMBER,
                                   RID_STA_IDENTITY,
                                   RID_PORT_STATUS,
                                   RID_CURRENT_SSID,
                                   RID_CURRENT_BSSID,
                                   RID_COMMS_QUALITY,
                                   RID_CURRENT_TX_RATE,
                                   RID_SCALE_THRESHOLD,
                                   RID_PRIVACY_OPTION,
                                   RID_CURRENT_REMOTE_RATES,
                                   RID_CURRENT_USED_RATES,
                                   RID_AP_MAC_ADDRESS,
                                   RID_PHY_TYPE,
                                   RID_CURRENT_CHANNEL,
                                   RID_CURRENT_POWER_STATE,
                                   RID_CCA_MODE,
                                   RID_FDC5,
                                   RID_SUPPORTED_DATA_RATES};
static_assert(sizeof kCacheable / sizeof kCacheable[0] == 23);

uint32_t nowMs() {
    LARGE_INTEGER t;
    KeQuerySystemTime(&t);
    // System time counts 100-ns units, so 10000 make a millisecond. The 32-bit value wraps after
    // about 49.7 days, which the unsigned subtraction in the lookup bears: a stamp of 0xFFFFFFF0
    // read at 0x10 is 32 ms old.
    return static_cast<uint32_t>(static_cast<uint64_t>(t.QuadPart / 10000));
}

uint32_t capacityFor(uint16_t length) {
    // More than the values need: length 5 gives 28 bytes for 4 value words, which take 8.
    return uint32_t(length) * 2 + 18;
}

uint16_t* wordsOf(CacheEntry* e) {
    return reinterpret_cast<uint16_t*>(e + 1);
}
const uint16_t* wordsOf(const CacheEntry* e) {
    return reinterpret_cast<const uint16_t*>(e + 1);
}

// Returns the pointer that leads to the entry, not the entry, so the caller can unlink it without
// a second walk. Null when the type has no entry. The caller holds cacheLock.
CacheEntry** findLink(USBDevice* d, uint16_t type) {
    for (CacheEntry** link = &d->cache; *link; link = &(*link)->next)
        if ((*link)->type == type) return link;
    return nullptr;
}

}  // namespace

bool USBCacheable(uint16_t type) {
    return std::find(std::begin(kCacheable), std::end(kCacheable), type) != std::end(kCacheable);
}

void USBCacheStore(USBDevice* d, const LTV& record) {
    // The length word counts the type word as well, so more than 65534 values would not fit its 16
    // bits.
    if (!USBCacheable(record.type) || record.words.size() + 1 > 0xFFFF) return;
    const uint16_t length = record.length();
    const uint32_t need = capacityFor(length);
    SpinGuard guard(d->cacheLock);
    CacheEntry** link = findLink(d, record.type);
    // An entry made for length 5 holds 28 bytes: length 3 needs 24 and reuses it, length 9 needs
    // 36 and replaces it.
    if (link && (*link)->capacity < need) {
        CacheEntry* small = *link;
        *link = small->next;
        // Freed before the new entry is allocated, so when that allocation fails the type has no
        // entry at all.
        ExFreePool(small);
        link = nullptr;
    }
    CacheEntry* e = link ? *link : nullptr;
    if (!e) {
        e = static_cast<CacheEntry*>(
            ExAllocatePoolWithTag(NonPagedPool, sizeof(CacheEntry) + need, kUsbPoolTag));
        if (!e) return;
        e->capacity = need;
        e->type = record.type;
        e->next = d->cache;
        d->cache = e;
    }
    e->stampMs = nowMs();
    e->length = length;
    std::copy(record.words.begin(), record.words.end(), wordsOf(e));
}

bool USBCacheLookup(USBDevice* d, uint16_t type, LTV* caller, uint16_t* result) {
    SpinGuard guard(d->cacheLock);
    CacheEntry** link = findLink(d, type);
    if (!link) return false;
    const CacheEntry* e = *link;
    // An entry exactly as old as the limit is already too old, so a limit of 0 turns every lookup
    // into a miss.
    if (nowMs() - e->stampMs >= d->cacheAgeMs) return false;
    const size_t room = caller->length();
    const size_t words = e->length > 0 ? e->length - 1u : 0u;
    caller->type = e->type;
    caller->available = true;
    // With room for length 3 and an entry of length 5, the caller's 2 words are filled from the
    // entry's 4 and the result is 8. With enough room the caller's words take the entry's own
    // count.
    if (room < e->length) {
        const size_t n = caller->words.size();
        std::copy(wordsOf(e), wordsOf(e) + std::min(n, words), caller->words.begin());
        *result = 8;
    } else {
        caller->words.assign(wordsOf(e), wordsOf(e) + words);
        *result = 0;
    }
    return true;
}

void USBCacheFree(USBDevice* d) {
    CacheEntry* e = nullptr;
    {
        SpinGuard guard(d->cacheLock);
        // The whole list is detached under the lock, so the frees can run without it and no lookup
        // can reach an entry being freed.
        e = d->cache;
        d->cache = nullptr;
    }
    while (e) {
        CacheEntry* next = e->next;
        ExFreePool(e);
        e = next;
    }
}
