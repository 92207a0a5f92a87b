#include "applet/status/status_device.h"

#include <algorithm>
#include <cstring>

#include "adapter/lib/os_type.h"
#include "adapter/shared/record_reads.h"
#include "adapter/shared/uil_codes.h"
#include "applet/request_seam.h"
#include "applet/status/status_link.h"
#include "applet/texts.h"
#include "base/bytes.h"
#include "base/words.h"

namespace status {

namespace {

// A get repeated for answers of another type ends after this many sends: a
// driver that never gives the type must not hang the window's thread.
constexpr int kMaxTypeSends = 3;
// How many records a drain keeps, as a multiple of the keep limit.
constexpr size_t kDrainKeepFactor = 2;
// The control layer's largest result (CXF_ERR_MAX): every larger one is
// stored as it.
constexpr uint32_t kResultMax = 63;
// The byte of a kept InfoFrame that GetQueuedRecord matches its key with.
constexpr size_t kInfoFrameKeyOffset = 73;
// The queue is a ring of 1024 words and a record takes at least two, so a
// drain that gets more than this is talking to a driver gone wrong.
constexpr size_t kMaxDrainRecords = 512;

bool closesConnection(uint32_t code) {
    return code == 3 || code == 5 || code == 7 || code == 63;
}
// Results the next tick tries again instead of keeping the device silent.
bool clearedAtTick(uint32_t code) {
    return code == 4 || code == 6;
}

}  // namespace

// ---- CDriverRecordItem

HRESULT CDriverRecordItem::GetRecordType(uint16_t* out) {
    if (out) *out = recordType_;
    return S_OK;
}

HRESULT CDriverRecordItem::GetRecordData(const uint8_t** out, size_t* size) {
    if (out) *out = nullptr;
    if (size) *size = 0;
    if (record_.empty()) return E_FAIL;
    if (out) *out = record_.data();
    if (size) *size = record_.size();
    return S_OK;
}

void CDriverRecordItem::fill(const uint8_t* record, size_t size) {
    record_.assign(record, record + size);
    recordType_ = bytes::wordAt(record_, 2);
}

// ---- CAdapterDevice

IAdapterDevice* createAdapterDevice() {
    auto* d = new CAdapterDevice;
    d->AddRef();
    return d;
}

CAdapterDevice::CAdapterDevice() {
    GetOSType();
}

HRESULT CAdapterDevice::QueryInterface(const GUID& iid, void** out) {
    IAdapterDevice* device = this;
    IStatusProvider* provider = this;
    IItemSink* sink = this;
    const InterfaceEntry map[] = {{&IID_IAdapterDevice, device, device},
                                  {&IID_IStatusProvider, provider, provider},
                                  {&IID_IItemSink, sink, sink},
                                  {nullptr, nullptr, nullptr}};
    return queryFromMap(map, iid, out);
}

HRESULT CAdapterDevice::SetError(uint32_t result) {
    if (result == 0) {
        error_ = 0;
        return S_OK;
    }
    error_ = result;
    const CurrentAdapterView current = currentAdapterView();
    if (current.connection && *current.connection) {
        if (error_ > kResultMax) error_ = kResultMax;
        if (closesConnection(error_)) {
            appletRequests().close(current.connection);
            *current.connection = nullptr;
        }
    }
    return E_FAIL;
}

HRESULT CAdapterDevice::getWords(uint16_t type, std::vector<uint16_t>& words, size_t& received) {
    received = 0;
    if (error_) return SetError(error_);
    const CurrentAdapterView current = currentAdapterView();
    DriverConnection* connection = current.connection ? *current.connection : nullptr;
    const bool sendOnce = type == rid::MessageQueue || type == rid::Warning;
    uint32_t result = 0;
    for (int send = 1;; ++send) {
        std::fill(words.begin(), words.end(), 0);
        words[0] = static_cast<uint16_t>(words.size() - 1);
        words[1] = type;
        result = appletRequests().getInfo(connection, words);
        if (result != 0 || sendOnce || words[1] == type) break;
        if (send == kMaxTypeSends) return E_FAIL;
    }
    if (result != 0) return SetError(result);
    received = std::min<size_t>(words.size(), size_t{words[0]} + 1);
    if (words[0] == 0) received = 1;
    return S_OK;
}

HRESULT CAdapterDevice::GetRecord(uint16_t type, uint8_t* buffer, uint16_t byteCount) {
    if (!buffer || byteCount < 4 || byteCount % 2 || byteCount > read_size::WorkRecord)
        return E_INVALIDARG;
    std::vector<uint16_t> words(byteCount / 2);
    size_t received = 0;
    const HRESULT r = getWords(type, words, received);
    if (r != S_OK) return r;
    // Only what arrived: a short answer leaves zeros behind it.
    std::fill(words.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(received, 2)),
              words.end(), 0);
    bytes::unpackWords(words, {buffer, byteCount});
    return S_OK;
}

HRESULT CAdapterDevice::RunAction(uint16_t code) {
    if (error_) return E_FAIL;
    const CurrentAdapterView current = currentAdapterView();
    return SetError(
        appletRequests().action(current.connection ? *current.connection : nullptr, code));
}

HRESULT CAdapterDevice::PutRecord(uint16_t* ltv, size_t words) {
    if (!ltv || words < 2) return E_INVALIDARG;
    if (error_) return E_FAIL;
    const CurrentAdapterView current = currentAdapterView();
    return SetError(appletRequests().putInfo(current.connection ? *current.connection : nullptr,
                                             std::span<uint16_t>(ltv, words)));
}

HRESULT CAdapterDevice::SendDiagMessage(const uint8_t* buffer, uint16_t byteCount,
                                        uint16_t messageType) {
    if (!buffer && byteCount) return E_INVALIDARG;
    if (error_) return E_FAIL;
    const CurrentAdapterView current = currentAdapterView();
    return SetError(appletRequests().sendDiagMsg(current.connection ? *current.connection : nullptr,
                                                 std::span<const uint8_t>(buffer, byteCount),
                                                 messageType));
}

HRESULT CAdapterDevice::GetError(uint32_t* out) {
    if (out) *out = error_;
    return S_OK;
}

void CAdapterDevice::open() {
    const CurrentAdapterView current = currentAdapterView();
    if (!current.connection) {
        SetError(UIL_FAILURE);  // what the library answers for a missing key path
        return;
    }
    DriverConnection* connection = nullptr;
    const uint32_t result =
        appletRequests().open(current.driverKey, applet::kProductCode, &connection);
    // After 66 the library has freed the connection; any other result leaves
    // one that is ours to keep (and SetError may close it again at once).
    if (result != UIL_ERR_NO_DRV) *current.connection = connection;
    SetError(result);
}

HRESULT CAdapterDevice::Enumerate(IItemSink*) {
    return S_OK;
}

HRESULT CAdapterDevice::Start(IStatusDispatcher* dispatcher) {
    dispatcher_.reset(dispatcher);
    const CurrentAdapterView current = currentAdapterView();
    const bool noConnection = !current.connection || !*current.connection;
    SetError(0);
    if (noConnection) open();
    IItemSink* sink = this;
    if (dispatcher_) dispatcher_->Subscribe(sink, kItemTimerTick);
    return S_OK;
}

HRESULT CAdapterDevice::Stop() {
    if (!dispatcher_) return S_OK;
    IItemSink* sink = this;
    Ref<IStatusDispatcher> d = dispatcher_;
    d->Unsubscribe(sink, kItemTimerTick);
    dispatcher_.reset();
    return S_OK;
}

HRESULT CAdapterDevice::Supports(int32_t type, int32_t* out) {
    if (out) *out = type == kItemDriverRecord ? 1 : 0;
    return S_OK;
}

HRESULT CAdapterDevice::OnItem(IStatusItem*) {
    if (clearedAtTick(error_)) error_ = 0;
    const CurrentAdapterView current = currentAdapterView();
    if (!current.connection || !*current.connection) open();
    int32_t wanted = 0;
    if (dispatcher_) dispatcher_->HasSubscribers(kItemDriverRecord, &wanted);
    if (wanted) drain();
    return S_OK;
}

void CAdapterDevice::drain() {
    Ref<IStatusDispatcher> dispatcher = dispatcher_;  // a sink may stop us meanwhile
    std::vector<uint16_t> words(read_size::WorkRecord / 2);
    size_t received = 0;
    if (getWords(rid::MessageQueue, words, received) != S_OK) return;
    std::vector<uint8_t> record(read_size::WorkRecord);
    for (size_t taken = 0; words[1] != rid::MessageQueue; ++taken) {
        if (taken == kMaxDrainRecords) return;
        Ref<CDriverRecordItem> item(new CDriverRecordItem);
        // The length word may claim more than arrived: keep what is there.
        bytes::unpackWords(std::span(words).first(received), record);
        item->fill(record.data(), received * 2);
        item->SetState(kStateAvailable);
        kept_.push_back(item);
        if (dispatcher) dispatcher->Publish(item.get());
        if (getWords(rid::MessageQueue, words, received) != S_OK) return;
    }
    trimTo(kDrainKeepFactor * keepLimit_);
}

void CAdapterDevice::trimTo(size_t limit) {
    while (kept_.size() > limit) kept_.pop_front();
}

HRESULT CAdapterDevice::GetQueuedRecord(uint16_t type, uint8_t* buffer, uint16_t byteCount,
                                        uint16_t key) {
    if (!buffer || byteCount < 4) return E_INVALIDARG;
    std::memset(buffer, 0, byteCount);
    buffer[0] = 1;
    bytes::store16({buffer, byteCount}, 2, rid::MessageQueue);
    drain();
    bool found = false;
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        const std::vector<uint8_t>& rec = (*it)->record();
        uint16_t recType = 0;
        (*it)->GetRecordType(&recType);
        if (recType != type) continue;
        // A frame too short to hold the key byte never matches.
        if (type == rid::InfoFrame &&
            (rec.size() <= kInfoFrameKeyOffset || rec[kInfoFrameKeyOffset] != key))
            continue;
        std::memcpy(buffer, rec.data(), std::min<size_t>(byteCount, rec.size()));
        kept_.erase(it);
        found = true;
        break;
    }
    trimTo(keepLimit_);
    return found ? S_OK : E_FAIL;
}

}  // namespace status
