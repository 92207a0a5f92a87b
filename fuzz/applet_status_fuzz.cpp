// The applet's status model under hostile sequences. The first byte picks
// the job:
// - even: a dispatcher driven by operation bytes (subscribe, unsubscribe,
//   add and remove providers, publish, start, stop, clear, with item types
//   inside and outside the 50 lists), whose sinks take further operations
//   from the input while an item is being delivered, nested a few deep;
// - odd: the rest is a ScanResults record as the device keeps it, put into
//   the scan list twice, and every group and entry read back.
// Nothing may crash, leak or read past what it was given.
#include <cstdint>
#include <vector>

#include "applet/status/scan_list.h"
#include "applet/status/status_dispatcher.h"
#include "base/bytes.h"

namespace {

using namespace status;

IAdapterDevice* noDevice() {
    return nullptr;
}

struct Run;

class Sink final : public StatusObject<IItemSink> {
  public:
    explicit Sink(Run& run) : run_(run) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        IItemSink* self = this;
        const InterfaceEntry map[] = {{&IID_IItemSink, self, self}, {nullptr, nullptr, nullptr}};
        return queryFromMap(map, iid, out);
    }
    HRESULT OnItem(IStatusItem* item) override;

  private:
    Run& run_;
};

// A provider of two item types that subscribes to one of them at Start.
class Provider final : public ProviderObject {
  public:
    Provider(Run& run, int32_t a, int32_t b) : ProviderObject({a, b}), run_(run), a_(a) {
        itemA_ = Ref<StatusItem>(new StatusItem(a));
        itemB_ = Ref<StatusItem>(new StatusItem(b));
    }
    HRESULT Enumerate(IItemSink* sink) override {
        sink->OnItem(itemA_.get());
        sink->OnItem(itemB_.get());
        return S_OK;
    }
    HRESULT Start(IStatusDispatcher* d) override {
        dispatcher_.reset(d);
        d->Subscribe(this, a_);
        return S_OK;
    }
    HRESULT Stop() override {
        if (dispatcher_) dispatcher_->Unsubscribe(this, a_);
        dispatcher_.reset();
        return S_OK;
    }
    HRESULT OnItem(IStatusItem* item) override;

  private:
    Run& run_;
    int32_t a_;
    Ref<StatusItem> itemA_, itemB_;
    Ref<IStatusDispatcher> dispatcher_;
};

struct Run {
    bytes::Reader in;
    Ref<CStatusDispatcher> d{new CStatusDispatcher(noDevice)};
    std::vector<Ref<Sink>> sinks;
    std::vector<Ref<Provider>> providers;
    std::vector<Ref<StatusItem>> items;
    int depth = 0;

    explicit Run(std::span<const uint8_t> data) : in(data) {
        for (int i = 0; i < 3; ++i) sinks.push_back(Ref<Sink>(new Sink(*this)));
        for (int i = 0; i < 3; ++i)
            providers.push_back(Ref<Provider>(new Provider(*this, i * 3, 49 - i)));
        for (int32_t t : {0, 3, 7, 49, 50, -1, 1000})
            items.push_back(Ref<StatusItem>(new StatusItem(t)));
    }
    ~Run() {
        d->Stop();
        d->Clear();
    }
    int32_t type() { return static_cast<int8_t>(in.u8()); }  // -128 to 127
    void step() {
        if (in.remaining() == 0) return;
        const uint8_t op = in.u8();
        const size_t who = op >> 4;
        Sink* sink = sinks[who % sinks.size()].get();
        Provider* provider = providers[who % providers.size()].get();
        int32_t has = 0;
        switch (op % 10) {
            case 0:
                d->Subscribe(sink, type());
                break;
            case 1:
                d->Unsubscribe(sink, type());
                break;
            case 2:
                d->AddProvider(provider);
                break;
            case 3:
                d->RemoveProvider(provider);
                break;
            case 4:
                d->Publish(items[who % items.size()].get());
                break;
            case 5:
                d->Start();
                break;
            case 6:
                d->Stop();
                break;
            case 7:
                if (depth == 0) d->Clear();  // the windows clear only from outside
                break;
            case 8:
                d->HasSubscribers(type(), &has);
                break;
            default:
                items[who % items.size()]->SetState(op & 3);
                break;
        }
    }
    // From inside a delivery: one more operation, a few levels deep at most.
    void nested() {
        if (depth >= 4) return;
        ++depth;
        step();
        --depth;
    }
};

HRESULT Sink::OnItem(IStatusItem*) {
    run_.nested();
    return S_OK;
}

HRESULT Provider::OnItem(IStatusItem*) {
    run_.nested();
    return S_OK;
}

void readBack(CScanListItem& list) {
    INetworkGroup* g = nullptr;
    for (HRESULT r = list.First(&g); r == S_OK; r = list.Next(&g)) {
        char name[34];
        g->GetName(name, sizeof name);
        IScanEntry* e = nullptr;
        for (HRESULT q = g->First(&e); q == S_OK; q = g->Next(&e)) {
            char ssid[34], text[18];
            uint8_t bssid[6];
            uint16_t v = 0;
            uint32_t seen = 0;
            e->GetSsid(ssid, sizeof ssid);
            e->GetBssidText(text, sizeof text);
            e->GetBssid(bssid, sizeof bssid);
            e->GetChannel(&v);
            e->GetSignal(&v);
            e->GetNoise(&v);
            e->GetSeenCount(&seen);
            e->Release();
        }
        g->Release();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        Run run(rest);
        while (run.in.remaining()) run.step();
    } else {
        // As kept: at most the drain's 3004 bytes.
        const std::vector<uint8_t> record(rest.begin(),
                                          rest.begin() + std::min<size_t>(rest.size(), 3004));
        Ref<CScanListItem> list(new CScanListItem);
        list->addResults(record.data(), record.size());
        list->addResults(record.data(), record.size());
        readBack(*list);
    }
    return 0;
}
