// The core's standard information requests, by group, as QLQueryInformation
// and QLSetInformation hand them on. Each answers NDIS_STATUS_NOT_SUPPORTED
// for an identifier that is none of its own.
#pragma once

#include <array>
#include <cstdint>

#include "driver/core/info_buffer.h"
#include "driver/cxf/ifb.h"
#include "platform/kernel/ndis.h"

struct QLAdapter;

kern::NDIS_STATUS QLQueryStandard(QLAdapter& adapter, kern::NDIS_OID oid, InfoBuffer& buffer);
kern::NDIS_STATUS QLQuery80211(QLAdapter& adapter, kern::NDIS_OID oid, InfoBuffer& buffer);
kern::NDIS_STATUS QLQueryBssidList(QLAdapter& adapter, InfoBuffer& buffer);
kern::NDIS_STATUS QLSetStandard(QLAdapter& adapter, kern::NDIS_OID oid, InfoBuffer& buffer);
kern::NDIS_STATUS QLSet80211(QLAdapter& adapter, kern::NDIS_OID oid, InfoBuffer& buffer);

// Slots of the adapter's tally block (record 0xF100) that the requests
// report.
enum TallySlot : size_t {
    kTallyTxFrames = 0,
    kTallyTxMulticastFrames = 1,
    kTallyTxDeferred = 5,
    kTallyTxSingleRetry = 6,
    kTallyTxMultipleRetry = 7,
    kTallyTxRetryLimit = 8,
    kTallyTxDiscards = 9,
    kTallyRxFrames = 10,
    kTallyRxMulticastFrames = 11,
    kTallyRxFcsErrors = 15,
    kTallyRxDiscardsNoBuffer = 16,
    kTallyTxDiscardsWrongSa = 17,
    kTallyRxDiscardsWepUndecryptable = 18,
};

// The adapter's tally counters as the control layer has them now.
std::array<uint32_t, kIfbAdapterTallies> QLTallies(QLAdapter& adapter);
