// Fakes of the status model's objects that write what happens to them into
// one shared log, for tests that check the order of the model's calls.
#pragma once

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "applet/status/status_object.h"

namespace statustest {

using namespace status;
using Log = std::vector<std::string>;

class FakeItem final : public StatusItem {
  public:
    FakeItem(int32_t type, std::string name) : StatusItem(type), name_(std::move(name)) {}
    HRESULT GetName(char* buffer, size_t length) override {
        snprintf(buffer, length, "%s", name_.c_str());
        return S_OK;
    }

  private:
    std::string name_;
};

inline std::string nameOf(IStatusItem* item) {
    char name[32];
    if (item->GetName(name, sizeof name) == S_OK) return name;
    int32_t type = -1;
    item->GetType(&type);
    return "type " + std::to_string(type);
}

// A sink that logs each item and may act from inside OnItem.
class FakeSink final : public StatusObject<IItemSink> {
  public:
    FakeSink(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        IItemSink* self = this;
        const InterfaceEntry map[] = {{&IID_IItemSink, self, self}, {nullptr, nullptr, nullptr}};
        return queryFromMap(map, iid, out);
    }
    HRESULT OnItem(IStatusItem* item) override {
        log_.push_back(name_ + " got " + nameOf(item));
        if (onItem) {
            auto act = onItem;  // acts once unless it sets itself again
            onItem = nullptr;
            act(item);
        }
        return S_OK;
    }
    std::function<void(IStatusItem*)> onItem;

  private:
    std::string name_;
    Log& log_;
};

// A provider that logs its calls, hands out its items on Enumerate and may
// subscribe its own sink at Start.
class FakeProvider final : public ProviderObject {
  public:
    FakeProvider(std::string name, Log& log, const std::set<int32_t>& supports)
        : ProviderObject({supports.begin(), supports.end()}), name_(std::move(name)), log_(log) {}
    HRESULT Enumerate(IItemSink* sink) override {
        log_.push_back(name_ + " enumerate");
        for (auto& item : items) sink->OnItem(item.get());
        return S_OK;
    }
    HRESULT Start(IStatusDispatcher* d) override {
        dispatcher.reset(d);
        HRESULT r = S_OK;
        for (int32_t t : subscribeAtStart) r = d->Subscribe(static_cast<IItemSink*>(this), t);
        log_.push_back(name_ + " start" +
                       (subscribeAtStart.empty() ? ""
                        : r == S_OK              ? " S_OK"
                                                 : " E_PENDING"));
        if (onStart) onStart(d);
        return S_OK;
    }
    HRESULT Stop() override {
        log_.push_back(name_ + " stop");
        if (dispatcher)
            for (int32_t t : subscribeAtStart)
                dispatcher->Unsubscribe(static_cast<IItemSink*>(this), t);
        dispatcher.reset();
        return S_OK;
    }
    HRESULT OnItem(IStatusItem* item) override {
        log_.push_back(name_ + " got " + nameOf(item));
        return S_OK;
    }

    std::vector<Ref<FakeItem>> items;
    std::vector<int32_t> subscribeAtStart;
    std::function<void(IStatusDispatcher*)> onStart;
    Ref<IStatusDispatcher> dispatcher;

  private:
    std::string name_;
    Log& log_;
};

// A sink that answers no interface and sees the type and state of each
// item it gets.
class TypeStateSink : public StatusObject<IItemSink> {
  public:
    HRESULT QueryInterface(const GUID&, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT OnItem(IStatusItem* item) override {
        int32_t type = -1, state = -1;
        item->GetType(&type);
        item->GetState(&state);
        seen(type, state);
        return S_OK;
    }

  protected:
    virtual void seen(int32_t type, int32_t state) = 0;
};

// Logs "type/state" of each item it gets.
class StateSink final : public TypeStateSink {
  public:
    Log log;

  private:
    void seen(int32_t type, int32_t state) override {
        log.push_back(std::to_string(type) + "/" + std::to_string(state));
    }
};

}  // namespace statustest
