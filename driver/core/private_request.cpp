// OID_UIL_REQUEST: connect, disconnect, actions, diagnostic frames, gets and
// puts of records, each checked against the buffer it came in before any of
// it is used, and answered in place.
#include "driver/core/private_request.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "adapter/shared/record_types.h"
#include "adapter/shared/uil_request.h"
#include "base/bytes.h"
#include "driver/core/core.h"
#include "driver/core/keep_tables.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf.h"

using namespace kern;

namespace {

// Port type 3 keeps no link with a network: its medium counts as connected.
constexpr uint16_t kPortTypeNoLink = 3;

// The request in the caller's buffer, read and written in place. The length
// rules have been checked before any record is taken or written.
class Request {
  public:
    explicit Request(std::span<uint8_t> buffer) : b_(buffer) {}

    uint32_t handle() const { return get32(kUilHandleOffset); }
    uint16_t function() const { return get16(kUilFunctionOffset); }
    uint16_t length() const { return get16(kUilLengthOffset); }
    uint16_t type() const { return get16(kUilTypeOffset); }
    void setHandle(uint32_t v) { bytes::store32(b_, kUilHandleOffset, v); }
    void setStatus(uint16_t v) { bytes::store16(b_, kUilStatusOffset, v); }
    void setDataWord(size_t index, uint16_t v) {
        bytes::store16(b_, kUilDataOffset + 2 * index, v);
    }

    // The record as sent: its type and length - 1 value words.
    LTV record() const {
        if (length() == 0) return LTV::notAvailable(type());
        LTV r{type(), std::vector<uint16_t>(length() - 1u), true};
        bytes::Reader in(b_.subspan(kUilDataOffset));
        for (uint16_t& w : r.words) w = in.u16();
        return r;
    }
    // The bytes of a diagnostic message.
    std::span<const uint8_t> message() const { return b_.subspan(kUilDataOffset, length()); }

    // Words from the length word on, no more than the caller's room: its
    // length word and `length` words after it.
    size_t roomWords() const { return length() + 1u; }
    void writeRecord(std::span<const uint16_t> words) {
        bytes::Writer out(b_.subspan(kUilLengthOffset));
        for (uint16_t w : words.first(std::min(words.size(), roomWords()))) out.u16(w);
    }

  private:
    uint16_t get16(size_t at) const {
        uint16_t v = 0;
        bytes::load16(b_, at, v);
        return v;
    }
    uint32_t get32(size_t at) const {
        uint32_t v = 0;
        bytes::load32(b_, at, v);
        return v;
    }
    std::span<uint8_t> b_;
};

// A function's outcome: the request's status word, and the bytes it adds to
// the 10 every request reports.
struct Outcome {
    uint16_t status = UIL_SUCCESS;
    ULONG bytes = 0;
};

// One value per adapter, the same for every connect, never an address.
uint32_t newHandleToken() {
    static std::atomic<uint32_t> issued{0};
    uint32_t token = 0;
    while (token == 0) token = (issued.fetch_add(1) + 1) * 0x9E3779B1u;
    return token;
}

bool handleMatches(const QLAdapter& a, const Request& r) {
    return a.connectionHandle != 0 && r.handle() == a.connectionHandle;
}

bool mediaConnected(const QLAdapter& a) {
    return a.mediaState == NDIS_STATUS_MEDIA_CONNECT;
}

// Whatever the media state says: NDIS is told.
void indicateAlways(QLAdapter& a, NDIS_STATUS status) {
    // The media state and the queue change together, under the queue's lock.
    QLQueueMediaStatus(&a, status, true);
}

// A record the driver holds (length word first), copied over the request's
// record up to the caller's room; 8 when the record is longer than that.
// Its own length word goes as it stands, so the tool sees what is missing.
Outcome answerHeld(Request& r, std::span<const uint16_t> record) {
    if (record.size() < 2) return {UIL_ERR_LEN, 0};
    const size_t own = std::min(record.size(), size_t{std::max<uint16_t>(record[0], 1)} + 1);
    const size_t n = std::min(own, r.roomWords());
    r.writeRecord(record.first(n));
    return {n < own ? UIL_ERR_LEN : UIL_SUCCESS, static_cast<ULONG>(2 * (n - 1))};
}

Outcome connect(QLAdapter& a, Request& r) {
    if (InterlockedCompareExchange(&a.connectionOpen, 1, 0) != 0) return {UIL_ERR_IN_USE, 0};
    if (a.connectionHandle == 0) a.connectionHandle = newHandleToken();
    r.setHandle(a.connectionHandle);
    return {};
}

Outcome disconnect(QLAdapter& a, Request& r) {
    if (!handleMatches(a, r)) return {UIL_ERR_WRONG_IFB, 0};
    r.setHandle(0);
    InterlockedExchange(&a.connectionOpen, 0);
    return {};
}

// Re-initializes the card with the kept configuration, the radio switch
// (record 0x0902) deciding whether it ends enabled.
void apply(QLAdapter& a) {
    IFB& ifb = *a.ifb;
    const bool noLink = a.kept.portType.value() == kPortTypeNoLink;
    if (a.kept.driverEnable.value() != 0) {
        InterlockedExchange(&a.blocked, 0);
        a.params.configured = 1;  // so that the enable goes ahead whatever the registry said
        InterlockedExchange(&a.cardState, kCardConfiguring);
        if (noLink)
            indicateAlways(a, NDIS_STATUS_MEDIA_CONNECT);
        else if (mediaConnected(a))
            QLIndicateMediaStatus(&a, NDIS_STATUS_MEDIA_DISCONNECT);
    } else {
        CXFDisablePort(ifb, 0);
        InterlockedExchange(&a.cardState, kCardDisabled);
        {
            // The control layer copies scan results in from the transport.
            RingGuard guard(ifb.ringLock);
            a.scanArea.fill(0);
        }
        if (noLink)
            indicateAlways(a, NDIS_STATUS_MEDIA_DISCONNECT);
        else if (mediaConnected(a))
            QLIndicateMediaStatus(&a, NDIS_STATUS_MEDIA_DISCONNECT);
    }
    QLEnableCard(&a);
}

Outcome action(QLAdapter& a, Request& r) {
    if (!handleMatches(a, r)) return {UIL_ERR_WRONG_IFB, 0};
    IFB& ifb = *a.ifb;
    switch (r.type()) {
        case UIL_ACT_DIAG:
            if (a.kept.portType.value() != kPortTypeNoLink && mediaConnected(a))
                QLIndicateMediaStatus(&a, NDIS_STATUS_MEDIA_DISCONNECT);
            return {CXFControl(ifb, CXF_CTL_SELF_TEST), 0};
        case UIL_ACT_SCAN:
            return {CXFControl(ifb, CXF_CTL_SCAN), 0};
        case UIL_ACT_BLOCK:
            InterlockedExchange(&a.talliesRequest, 0);
            InterlockedExchange(&a.blocked, 1);
            return {};
        case UIL_ACT_UNBLOCK:
            InterlockedExchange(&a.blocked, 0);
            return {};
        case UIL_ACT_APPLY:
            apply(a);
            return {};
        default:
            return {};
    }
}

Outcome sendDiagMessage(QLAdapter& a, Request& r) {
    if (!handleMatches(a, r)) return {UIL_ERR_WRONG_IFB, 0};
    if (a.bssidHold) return {UIL_ERR_BUSY, 0};
    if (!a.ifb->readyForDiag()) return {};
    // Always as message type 0; whether it went is not reported.
    CXFSendDiagMsg(*a.ifb, 0, r.message());
    return {UIL_SUCCESS, 2u * r.length()};
}

Outcome getFromCard(QLAdapter& a, Request& r) {
    LTV record = r.record();
    const uint16_t status = CXFGetInfo(*a.ifb, record);
    if (status != CXF_SUCCESS && status != CXF_ERR_LEN) return {status, 0};
    std::vector<uint16_t> whole{record.length(), record.type};
    whole.insert(whole.end(), record.words.begin(), record.words.end());
    if (whole.size() > r.roomWords()) {
        // More than the caller has room for: cut, as the card's answers are.
        whole.resize(r.roomWords());
        whole[0] = static_cast<uint16_t>(whole.size() - 1);
        r.writeRecord(whole);
        return {CXF_ERR_LEN, static_cast<ULONG>(2 * (whole.size() - 1))};
    }
    r.writeRecord(whole);
    return {status, static_cast<ULONG>(2 * (whole.size() - 1))};
}

Outcome get(QLAdapter& a, Request& r) {
    if (!handleMatches(a, r)) return {UIL_ERR_WRONG_IFB, 0};
    switch (r.type()) {
        case RID_IFB_IMAGE: {
            const auto image = CXFImage(*a.ifb);
            std::array<uint16_t, 2 + kIfbImageBytes / 2> record{kIfbImageBytes / 2 + 1,
                                                                RID_IFB_IMAGE};
            bytes::Reader in(image);
            for (size_t i = 2; i < record.size(); ++i) record[i] = in.u16();
            return answerHeld(r, record);
        }
        case RID_DRV_INFO:
            a.drvInfo[2 + 10] = a.ifb->f.status;
            return answerHeld(r, a.drvInfo);
        case RID_AP_MODE:
            if (r.length() < 2) return {UIL_ERR_LEN, 0};
            r.setDataWord(0, static_cast<uint16_t>(a.params.apMode));
            return {UIL_SUCCESS, 2u * r.length()};
        case RID_STA_IDENTITY:
            // With the radio off the card is not asked: the identity read at
            // the last enable answers.
            if (a.kept.driverEnable.value() == 0) return answerHeld(r, a.stationIdentity);
            break;
        default:
            break;
    }
    if (a.bssidHold) return {UIL_ERR_BUSY, 0};
    return getFromCard(a, r);
}

Outcome put(QLAdapter& a, Request& r) {
    if (!handleMatches(a, r)) return {UIL_ERR_WRONG_IFB, 0};
    const uint16_t type = r.type();
    if (putRefusedFromTools(type)) return {UIL_FAILURE, 0};
    if (a.bssidHold) return {UIL_ERR_BUSY, 0};
    const LTV record = r.record();
    if (keepPut(a, record) != CXF_SUCCESS) return {UIL_ERR_LEN, 0};
    if (!putReachesCard(type)) return {};
    return {CXFPutInfo(*a.ifb, record), 2u * r.length()};
}

Outcome dispatch(QLAdapter& a, Request& r) {
    switch (r.function()) {
        case UIL_FUNC_CONNECT:
            return connect(a, r);
        case UIL_FUNC_DISCONNECT:
            return disconnect(a, r);
        case UIL_FUNC_ACTION:
            return action(a, r);
        case UIL_FUNC_SEND_DIAG_MSG:
            return sendDiagMessage(a, r);
        case UIL_FUNC_GET_INFO:
            return get(a, r);
        case UIL_FUNC_PUT_INFO:
            return put(a, r);
        default:
            return {};
    }
}

}  // namespace

NDIS_STATUS QLPrivateRequest(QLAdapter* a, PVOID buffer, ULONG length, ULONG* bytesWritten,
                             ULONG* bytesNeeded) {
    ULONG written = 0, needed = 0;
    NDIS_STATUS result = NDIS_STATUS_SUCCESS;
    const std::span<uint8_t> b(static_cast<uint8_t*>(buffer), buffer ? length : 0);
    if (!a || !a->ifb) {
        result = NDIS_STATUS_ADAPTER_NOT_READY;
    } else {
        if (b.size() >= kUilDataOffset) bytes::store16(b, kUilStatusOffset, UIL_SUCCESS);
        const UilLengthCheck check = checkUilRequestLength(b);
        if (!check.ok) {
            needed = check.bytesNeeded;
            result = NDIS_STATUS_INVALID_LENGTH;
        } else {
            Request r(b);
            const Outcome o = dispatch(*a, r);
            r.setStatus(o.status);
            written = std::min<ULONG>(kUilWrittenBase + o.bytes, length);
        }
    }
    if (bytesWritten) *bytesWritten = written;
    if (bytesNeeded) *bytesNeeded = needed;
    return result;
}
