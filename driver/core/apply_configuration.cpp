// The replay of the kept records, in the order the card takes them, ending
// with the keys unscrambled from the kept 0x0900 text.
#include <optional>

#include "adapter/shared/record_types.h"
#include "adapter/shared/wep_record.h"
#include "driver/core/core.h"
#include "driver/core/kept_keys.h"
#include "driver/core/put_record.h"
#include "driver/core/ql_adapter.h"

using namespace kern;

namespace {

constexpr uint16_t kDefaultChannel = 10;

NDIS_STATUS applyKeys(QLAdapter& a) {
    IFB& ifb = *a.ifb;
    if (a.kept.encryption.length() == 0) return NDIS_STATUS_SUCCESS;
    const std::optional<recEncryption> keys = keptKeys(a.kept.encryption);
    if (!keys) {
        setErrorBits(ifb, kErrorBadKeyRecord);
        kern::InterlockedExchange(&a.cardState, kCardDisabled);
        return NDIS_STATUS_FAILURE;
    }
    a.encryptionEnabled = keys->enabled;
    a.transmitKeyIndex = keys->transmitKey & 3;
    putRecord(ifb, RID_ENCRYPTION_SWITCH, {keys->enabled});
    putRecord(ifb, RID_TX_KEY_ID, {a.transmitKeyIndex});
    // The record's own head is not trusted: it is rebuilt as {33, 0xFCB0}.
    CXFPutInfo(ifb, defaultKeysRecord(*keys));
    return NDIS_STATUS_SUCCESS;
}

}  // namespace

NDIS_STATUS QLApplyConfiguration(QLAdapter* a) {
    if (!a || !a->ifb) return NDIS_STATUS_FAILURE;
    IFB& ifb = *a->ifb;
    KeptRecords& k = a->kept;
    auto put = [&ifb](const auto& record) { putKept(ifb, record.words()); };

    put(k.maxDataLength);
    put(k.systemScale);
    // An ad-hoc cell or an access point needs a channel of its own.
    if (k.ownChannel.value() == 0 && (k.createIbss.value() == 1 || a->params.apMode == 1))
        k.ownChannel.value() = kDefaultChannel;
    put(k.ownChannel);
    put(k.rtsThreshold);
    put(k.microwaveRobustness);
    put(k.multicastRate);
    if (k.ownName.type() != 0) put(k.ownName);
    if (k.macAddress.length() == 4) put(k.macAddress);
    put(k.authentication);
    put(k.multicastRate);
    if (a->params.apMode == 0) {
        put(k.portType);
        put(k.txRateControl);
        put(k.powerManagement);
        put(k.multicastReceive);
        put(k.maxSleepDuration);
        put(k.createIbss);
        put(k.desiredSsid);
        put(k.ownAtimWindow);
        put(k.pmHoldoverDuration);
    } else {
        put(k.ownDtimPeriod);
        put(k.multicastPmBuffering);
        put(k.rejectAny);
        put(k.excludeUnencrypted);
        put(k.intraBssRelay);
    }
    if (k.ownSsid.value() != 0) put(k.ownSsid);
    if (k.multicastList.length() != 0) put(k.multicastList);
    return applyKeys(*a);
}
