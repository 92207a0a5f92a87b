// The status objects' common ground, as the status area implements it and
// the windows that show live status (the Identify page, the renewal
// dialog) use it: result codes, interface identifiers, item types and
// states, the interfaces every object of the model speaks, the items the
// windows read, and the reference that holds one of them.
//
// Rules the callers may rely on:
// - Every object has one plain (not atomic) reference count, 0 after
//   construction; whoever creates an object takes the first reference.
//   AddRef and Release answer the new count; the Release that reaches 0
//   destroys the object and answers 0. The model lives on one thread.
// - QueryInterface answers S_OK with a reference for the caller, or
//   E_NOINTERFACE with out NULL; out is the interface asked for, cast to
//   void* from that interface's own pointer.
// - An item's state is 0 (available), 1 (not available) or 2 (error); 99
//   only as a new item's previous state, so that its first change test
//   reports a change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace status {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000A);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

inline bool succeeded(HRESULT r) {
    return r >= 0;
}

struct GUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
    bool operator==(const GUID&) const = default;
};

inline constexpr GUID IID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr GUID IID_IStatusObject{
    0x89BF8CAD, 0x05D0, 0x4E9D, {0xAD, 0x6A, 0x58, 0x68, 0xA2, 0x80, 0x71, 0x98}};
inline constexpr GUID IID_IStatusItem{
    0xB9C27EF8, 0x5C25, 0x4B37, {0x86, 0xB6, 0x6F, 0x59, 0x8D, 0x46, 0x33, 0xB1}};
inline constexpr GUID IID_IStatusProvider{
    0x85CC1C69, 0xC25B, 0x411D, {0xA3, 0x85, 0x5B, 0x35, 0xAD, 0x03, 0xB9, 0xD1}};
inline constexpr GUID IID_IItemSink{
    0x9B2B30C5, 0xFF23, 0x47EB, {0xB7, 0xD2, 0x8E, 0xB9, 0xD3, 0x58, 0xB9, 0x1B}};
inline constexpr GUID IID_IStatusDispatcher{
    0x2E6EA3E9, 0x3A4A, 0x4B22, {0xAA, 0xA7, 0x6C, 0x08, 0xB8, 0x0F, 0xD6, 0x9D}};
inline constexpr GUID IID_IAdapterDevice{
    0x95800920, 0x7AF3, 0x45E1, {0xAB, 0xF9, 0x7D, 0x18, 0x71, 0x83, 0x8C, 0x8C}};
inline constexpr GUID IID_INetworkGroup{
    0x52E35A2D, 0x55D4, 0x4CB3, {0xBB, 0xE4, 0x90, 0x9F, 0xF2, 0x84, 0xCF, 0x38}};
inline constexpr GUID IID_IScanEntry{
    0xF732BB11, 0x277F, 0x47CF, {0xB4, 0x75, 0x4F, 0x61, 0x39, 0x9C, 0xDB, 0x8C}};

// Item states.
inline constexpr int32_t kStateAvailable = 0;
inline constexpr int32_t kStateNotAvailable = 1;
inline constexpr int32_t kStateError = 2;
inline constexpr int32_t kStateNew = 99;

// Item types; the dispatcher keeps one subscriber list for each of 0 to 49.
inline constexpr int32_t kItemTimerTick = 0;
inline constexpr int32_t kItemAdapterInfo = 2;
inline constexpr int32_t kItemPortStatus = 3;
inline constexpr int32_t kItemNetworkName = 7;
inline constexpr int32_t kItemScanList = 9;
inline constexpr int32_t kItemBssid = 10;
inline constexpr int32_t kItemDriverRecord = 12;
inline constexpr int32_t kItemTypeCount = 50;
inline constexpr int32_t kEveryItemType = -1;  // Unsubscribe: every list

inline bool validItemType(int32_t type) {
    return type >= 0 && type < kItemTypeCount;
}

struct IStatusObject {
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;

  protected:
    ~IStatusObject() = default;  // objects go through Release
};

struct IStatusItem : IStatusObject {
    // S_OK and out := this item (with a reference) when its type is `type`;
    // with out NULL just S_OK; else E_NOINTERFACE and out := NULL.
    virtual HRESULT QueryType(int32_t type, IStatusItem** out) = 0;
    virtual HRESULT GetName(char* buffer, size_t length) = 0;  // E_NOTIMPL
    virtual HRESULT GetType(int32_t* out) = 0;
    virtual HRESULT GetState(int32_t* out) = 0;
    virtual ~IStatusItem() = default;
};

struct IStatusDispatcher;

struct IItemSink : IStatusObject {
    virtual HRESULT OnItem(IStatusItem* item) = 0;
};

struct IStatusProvider : IStatusObject {
    // sink.OnItem for each current item, whatever type the sink subscribed to.
    virtual HRESULT Enumerate(IItemSink* sink) = 0;
    virtual HRESULT Start(IStatusDispatcher* dispatcher) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Supports(int32_t type, int32_t* out) = 0;
    virtual ~IStatusProvider() = default;
};

struct IAdapterDevice;

struct IStatusDispatcher : IStatusObject {
    virtual HRESULT Subscribe(IItemSink* sink, int32_t type) = 0;
    virtual HRESULT Unsubscribe(IItemSink* sink, int32_t type) = 0;
    virtual HRESULT AddProvider(IStatusProvider* provider) = 0;
    virtual HRESULT RemoveProvider(IStatusProvider* provider) = 0;
    virtual HRESULT Publish(IStatusItem* item) = 0;
    virtual HRESULT GetDevice(IAdapterDevice** out) = 0;
    virtual HRESULT HasSubscribers(int32_t type, int32_t* out) = 0;
    virtual ~IStatusDispatcher() = default;
};

// The one road to the running driver. Buffers receive a record as the
// driver answered it: length word, type word, data, at most byteCount bytes.
struct IAdapterDevice : IStatusObject {
    virtual HRESULT GetRecord(uint16_t type, uint8_t* buffer, uint16_t byteCount) = 0;
    virtual HRESULT GetQueuedRecord(uint16_t type, uint8_t* buffer, uint16_t byteCount,
                                    uint16_t key) = 0;
    virtual HRESULT RunAction(uint16_t code) = 0;
    // A record of words: [0] the length word, [1] the type, then the value.
    virtual HRESULT PutRecord(uint16_t* ltv, size_t words) = 0;
    virtual HRESULT SendDiagMessage(const uint8_t* buffer, uint16_t byteCount,
                                    uint16_t messageType) = 0;
    virtual HRESULT GetError(uint32_t* out) = 0;
    virtual ~IAdapterDevice() = default;
};

// The dispatcher as the window that owns it drives it.
struct IOwnedDispatcher : IStatusDispatcher {
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
    // Lets go of every provider, subscriber and the device.
    virtual void Clear() = 0;
};

// The items a window reads, reached from a published item by its type
// (itemOfType below).
struct IPortStatusItem : IStatusItem {
    virtual HRESULT GetPortStatus(uint16_t* out) = 0;
    virtual HRESULT GetCurrentChannel(uint16_t* out) = 0;
    virtual HRESULT GetEncryptionEnabled(uint16_t* out) = 0;
};

struct INetworkNameItem : IStatusItem {
    // Not available: empty text and E_PENDING. The name is cut to 32 bytes
    // and to the buffer, and always ends with a zero.
    virtual HRESULT GetNetworkName(char* buffer, size_t n) = 0;
};

struct IScanEntry : IStatusObject {
    virtual HRESULT GetChannel(uint16_t* out) = 0;
    virtual HRESULT GetNoise(uint16_t* out) = 0;
    virtual HRESULT GetSignal(uint16_t* out) = 0;
    virtual HRESULT GetBssid(uint8_t* buffer, size_t n) = 0;
    virtual HRESULT GetBeaconInterval(uint16_t* out) = 0;
    virtual HRESULT GetCapability(uint16_t* out) = 0;
    virtual HRESULT GetSsid(char* buffer, size_t n) = 0;
    virtual HRESULT GetBssidText(char* buffer, size_t n) = 0;
    virtual HRESULT GetSeenCount(uint32_t* out) = 0;
    virtual HRESULT ResetSeenCount() = 0;
    virtual ~IScanEntry() = default;
};

struct INetworkGroup : IStatusObject {
    virtual HRESULT GetName(char* buffer, size_t n) = 0;
    virtual HRESULT First(IScanEntry** out) = 0;
    virtual HRESULT Next(IScanEntry** out) = 0;
    virtual ~INetworkGroup() = default;
};

// The networks seen, grouped by name; the walk hands out a reference.
struct IScanListItem : IStatusItem {
    virtual HRESULT First(INetworkGroup** out) = 0;
    virtual HRESULT Next(INetworkGroup** out) = 0;
};

// A held interface pointer: every stored pointer holds a reference.
// Replacing drops the old reference, then takes one to the new object;
// storing the pointer already held changes nothing.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* p) : p_(p) {  // NOLINT: takes a reference of its own
        if (p_) p_->AddRef();
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Ref() { reset(); }
    Ref& operator=(const Ref& o) {
        reset(o.p_);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            T* old = std::exchange(p_, std::exchange(o.p_, nullptr));
            if (old) old->Release();
        }
        return *this;
    }
    // Takes over a reference the caller already owns (an out parameter).
    static Ref adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    void reset(T* p = nullptr) {
        if (p == p_) return;
        if (T* old = std::exchange(p_, nullptr)) old->Release();
        p_ = p;
        if (p_) p_->AddRef();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

// One entry of a class's interface map: the identifier and the interface
// pointer it answers, already cast from the object.
struct InterfaceEntry {
    const GUID* iid;
    IStatusObject* object;  // the interface, as its own root
    void* pointer;          // what out receives
};

// QueryInterface over a map whose first entry is the object's first
// interface (the answer to the root identifier); the map ends with a null
// identifier.
HRESULT queryFromMap(const InterfaceEntry* map, const GUID& iid, void** out);

// Implements AddRef and Release once for every interface the object has,
// so that each of them leads to the same count.
template <class... Interfaces>
class StatusObject : public Interfaces... {
  public:
    StatusObject() = default;
    StatusObject(const StatusObject&) = delete;
    StatusObject& operator=(const StatusObject&) = delete;

    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        if (--refs_ == 0) {
            delete this;
            return 0;
        }
        return refs_;
    }

  protected:
    virtual ~StatusObject() = default;
    uint32_t refs_ = 0;
};

// The item of `type` behind any item, or null: QueryType and a downcast in
// one, for the sinks that read an item's own getters.
template <class Item>
Ref<Item> itemOfType(IStatusItem* item, int32_t type) {
    IStatusItem* out = nullptr;
    if (!item || item->QueryType(type, &out) != S_OK || !out) return {};
    auto held = Ref<IStatusItem>::adopt(out);
    return Ref<Item>(static_cast<Item*>(out));
}

// A sink that hands each item to a function until it is detached: a window
// detaches it when it goes, since the dispatcher may hold it longer.
class CallbackSink final : public StatusObject<IItemSink> {
  public:
    explicit CallbackSink(std::function<void(IStatusItem*)> onItem) : onItem_(std::move(onItem)) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT OnItem(IStatusItem* item) override;
    void detach() { onItem_ = nullptr; }

  private:
    ~CallbackSink() override = default;
    std::function<void(IStatusItem*)> onItem_;
};

}  // namespace status
