// The dispatcher's rules, one case per row: newest-first delivery, deferred
// unsubscriptions and removals, the two passes of Start, Stop and Clear.
#include "applet/status/status_dispatcher.h"

#include <gtest/gtest.h>

#include "applet/status/tests/status_fakes.h"

namespace statustest {
namespace {

// Runs small scripts against a real CStatusDispatcher whose device, providers and sinks are fakes,
// then compares the order of the calls they logged with an expected list. A World holds the
// dispatcher, the fakes and the one log they write to; a row of kCases supplies the script and the
// expected lines, and DispatcherRules joins the two. The device is created inside the dispatcher
// through a plain function that takes no argument, so it finds the log through this pointer, which
// World sets before the dispatcher exists and resets after it is gone. The plain tests at the end
// check return codes, reference counts and item state directly.
Log* gDeviceLog = nullptr;

// Stands in for the adapter device that Start creates.
class FakeDevice final : public StatusObject<IAdapterDevice, IStatusProvider> {
  public:
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        IAdapterDevice* device = this;
        IStatusProvider* provider = this;
        // Each row pairs an interface id with this object converted to that interface. The two
        // base pointers differ under multiple inheritance, so the conversion has to happen before
        // the pointer becomes untyped. The row of nulls ends the map.
        const InterfaceEntry map[] = {{&IID_IAdapterDevice, device, device},
                                      {&IID_IStatusProvider, provider, provider},
                                      {nullptr, nullptr, nullptr}};
        return queryFromMap(map, iid, out);
    }
    HRESULT GetRecord(uint16_t, uint8_t*, uint16_t) override { return E_FAIL; }
    HRESULT GetQueuedRecord(uint16_t, uint8_t*, uint16_t, uint16_t) override { return E_FAIL; }
    HRESULT RunAction(uint16_t) override { return E_FAIL; }
    HRESULT PutRecord(uint16_t*, size_t) override { return E_FAIL; }
    HRESULT SendDiagMessage(const uint8_t*, uint16_t, uint16_t) override { return E_FAIL; }
    HRESULT GetError(uint32_t* out) override {
        *out = 0;
        return S_OK;
    }
    HRESULT Enumerate(IItemSink*) override { return S_OK; }
    HRESULT Start(IStatusDispatcher*) override {
        gDeviceLog->push_back("device start");
        return S_OK;
    }
    HRESULT Stop() override {
        gDeviceLog->push_back("device stop");
        return S_OK;
    }
    // Answers yes for driver records alone, so a subscription to the types 3, 4 or 5 used by the
    // scripts does not bring the device's Enumerate into play.
    HRESULT Supports(int32_t type, int32_t* out) override {
        *out = type == kItemDriverRecord;
        return S_OK;
    }
    // Writes through gDeviceLog without a null check, so the last reference to the device has to
    // go while a World is still alive.
    ~FakeDevice() override { gDeviceLog->push_back("device gone"); }
};

IAdapterDevice* makeFakeDevice() {
    auto* d = new FakeDevice;
    // A new object starts with a count of zero; this AddRef gives the caller the one reference it
    // then owns.
    d->AddRef();
    return d;
}

struct World {
    // Declared first and so destroyed last: the fakes below keep a reference to this log.
    Log log;
    Ref<CStatusDispatcher> d;
    Ref<FakeProvider> p, q;
    Ref<FakeSink> a, b;
    Ref<FakeItem> item3, item5, item4;

    World() {
        // Has to come before any Start, since the device logs through this pointer as soon as it
        // is started.
        gDeviceLog = &log;
        d = Ref<CStatusDispatcher>(new CStatusDispatcher(makeFakeDevice));
        p = Ref<FakeProvider>(new FakeProvider("p", log, {3}));
        q = Ref<FakeProvider>(new FakeProvider("q", log, {5}));
        a = Ref<FakeSink>(new FakeSink("a", log));
        b = Ref<FakeSink>(new FakeSink("b", log));
        item3 = Ref<FakeItem>(new FakeItem(3, "i3"));
        item4 = Ref<FakeItem>(new FakeItem(4, "i4"));
        item5 = Ref<FakeItem>(new FakeItem(5, "i5"));
        p->items.push_back(item3);
        q->items.push_back(item5);
    }
    ~World() {
        // Clear and reset drop the dispatcher's references while gDeviceLog is still set, because
        // the device logs its own destruction. The lines written here come after the comparison in
        // the test and are not part of any expected list.
        d->Clear();
        d.reset();
        gDeviceLog = nullptr;
    }
    // Started with p listed; the log starts afterwards.
    void started() {
        d->AddProvider(p.get());
        d->Start();
        // Drops the start lines of both passes, so that a script's expected list begins with its
        // own actions.
        log.clear();
    }
};

struct Case {
    const char* name;
    std::function<void(World&)> script;
    Log expected;
};

const Case kCases[] = {
    {"SubscribingTwiceLeavesOneSubscriptionAtTheHead",
     [](World& w) {
         w.started();
         w.d->Subscribe(w.a.get(), 4);
         w.d->Subscribe(w.b.get(), 4);
         // The list is b, a at this point. Subscribing a again moves it to the head, which gives
         // a, b; a second entry for a would have added a third line to the log.
         w.d->Subscribe(w.a.get(), 4);
         w.d->Publish(w.item4.get());
     },
     {"a got i4", "b got i4"}},
    {"SubscriptionBeforeStartGetsNoEnumerateButSecondPassPublishes",
     [](World& w) {
         w.p->onStart = [&w](IStatusDispatcher* d) {
             // Publish runs to its end before its result is logged, so in the second pass "a got
             // i3" stands ahead of "published". In the first pass nothing is delivered and only
             // "refused" appears.
             w.log.push_back(d->Publish(w.item3.get()) == E_PENDING ? "refused" : "published");
         };
         w.d->AddProvider(w.p.get());
         // E_PENDING does not mean that the subscription was lost: a is kept in the list and gets
         // the item published in the second pass.
         EXPECT_EQ(w.d->Subscribe(w.a.get(), 3), E_PENDING);
         EXPECT_EQ(w.d->Start(), S_OK);
     },
     {"p start", "refused", "device start", "p start", "a got i3", "published", "device start"}},
    {"SubscriptionAfterStartEnumeratesTheProvidersOfThatType",
     [](World& w) {
         w.started();
         w.d->AddProvider(w.q.get());
         // Adding q to a running dispatcher has already logged its start. After this, only q is
         // asked for type 5, as p supports type 3 alone.
         w.log.clear();
         w.d->Subscribe(w.a.get(), 5);
     },
     {"q enumerate", "a got i5"}},
    {"ProviderSubscribingInSecondPassEnumeratesAtOnce",
     [](World& w) {
         // q subscribes from inside its own Start, once in each pass. FakeProvider logs its start
         // line after subscribing, which is why "p enumerate" and "q got i3" come before "q start
         // S_OK".
         w.q->subscribeAtStart = {3};
         w.d->AddProvider(w.p.get());
         w.d->AddProvider(w.q.get());
         w.d->Start();
     },
     {"p start", "q start E_PENDING", "device start", "p start", "p enumerate", "q got i3",
      "q start S_OK", "device start"}},
    {"UnsubscribeInOnItemWaitsForTheOutermostDispatch",
     [](World& w) {
         w.started();
         w.d->Subscribe(w.a.get(), 3);
         w.d->Subscribe(w.b.get(), 3);
         w.log.clear();
         // FakeSink clears the callback before running it, so the nested Publish does not recurse.
         // The trace is: outer b, nested b and a, outer a, and then a alone for the second
         // Publish, once the outer dispatch has ended and b's removal has taken effect.
         w.b->onItem = [&w](IStatusItem*) {
             w.d->Unsubscribe(w.b.get(), 3);
             w.d->Publish(w.item3.get());  // nested: b is still subscribed
         };
         w.d->Publish(w.item3.get());
         w.d->Publish(w.item3.get());  // b is gone now
     },
     {"b got i3", "b got i3", "a got i3", "a got i3", "a got i3"}},
    {"SinkSubscribedDuringDispatchMissesThatItem",
     [](World& w) {
         w.started();
         w.d->Subscribe(w.a.get(), 4);
         w.log.clear();
         // b goes in at the head, which the running delivery has already passed. The second
         // Publish therefore reaches b first and then a.
         w.a->onItem = [&w](IStatusItem*) { w.d->Subscribe(w.b.get(), 4); };
         w.d->Publish(w.item4.get());
         w.d->Publish(w.item4.get());
     },
     {"a got i4", "b got i4", "a got i4"}},
    {"ResubscribeInOnItemDoesNotCutTheDelivery",
     [](World& w) {
         w.started();
         w.d->Subscribe(w.a.get(), 4);
         w.d->Subscribe(w.b.get(), 4);
         w.log.clear();
         // b is at the head and replaces its own subscription while the dispatcher stands on it.
         // The delivery has to go on to a, and b must not get the same item twice.
         w.b->onItem = [&w](IStatusItem*) {
             w.d->Unsubscribe(w.b.get(), 4);
             w.d->Subscribe(w.b.get(), 4);
         };
         w.d->Publish(w.item4.get());
     },
     {"b got i4", "a got i4"}},
    {"ProviderRemovedDuringDispatchIsStoppedAndUnlistedAfterIt",
     [](World& w) {
         w.started();
         w.d->Subscribe(w.a.get(), 4);
         w.log.clear();
         w.a->onItem = [&w](IStatusItem*) {
             // Only marks p during the dispatch: the count stays at 2, p and the device, until the
             // Publish returns, and p is stopped at that point.
             w.d->RemoveProvider(w.p.get());
             w.log.push_back("listed " + std::to_string(w.d->providerCount()));
         };
         w.d->Publish(w.item4.get());
         w.log.push_back("listed " + std::to_string(w.d->providerCount()));
     },
     {"a got i4", "listed 2", "p stop", "listed 1"}},
    {"UnsubscribeEveryTypeLeavesNoList",
     [](World& w) {
         w.started();
         w.d->Subscribe(w.a.get(), 3);
         w.d->Subscribe(w.a.get(), 4);
         // 49 is the highest type with a list, as 50 is refused, so the three types cover the
         // upper end of what the wildcard has to walk.
         w.d->Subscribe(w.a.get(), 49);
         w.log.clear();
         w.d->Unsubscribe(w.a.get(), kEveryItemType);
         for (int32_t t : {3, 4, 49}) {
             // Preset to 1 so that a call which left the output untouched would show up as a wrong
             // "1" in the log.
             int32_t has = 1;
             w.d->HasSubscribers(t, &has);
             w.log.push_back(std::to_string(t) + ":" + std::to_string(has));
         }
     },
     {"3:0", "4:0", "49:0"}},
    {"PublishWithoutListDeliversNothing",
     [](World& w) {
         w.started();
         EXPECT_EQ(w.d->Publish(w.item4.get()), S_OK);
     },
     {}},
    {"ProviderListedTwiceIsStartedStoppedAndClearedTwice",
     [](World& w) {
         w.d->AddProvider(w.p.get());
         w.d->AddProvider(w.p.get());
         w.d->Start();
         w.d->Stop();
         // Clear stops the listed entries again although Stop has already done so, which gives the
         // second group of stop lines. A provider's Stop must therefore bear being called twice.
         w.d->Clear();
     },
     // The device's entry stays listed after Stop, until Clear drops it.
     {"p start", "p start", "device start", "p start", "p start", "device start", "p stop",
      "p stop", "device stop", "p stop", "p stop", "device stop", "device gone"}},
    {"SecondStartListsTheDeviceOnceMoreAndStopBeforeStartIsPending",
     [](World& w) {
         EXPECT_EQ(w.d->Stop(), E_PENDING);
         w.d->Start();
         // E_PENDING is returned after the device has been listed and started again, so this call
         // is not without effect: it accounts for the third "device start" and the second "device
         // stop".
         EXPECT_EQ(w.d->Start(), E_PENDING);
         w.log.push_back("listed " + std::to_string(w.d->providerCount()));
         IAdapterDevice* device = nullptr;
         EXPECT_EQ(w.d->GetDevice(&device), S_OK);
         // GetDevice hands out a counted reference; without this Release the device would outlive
         // the dispatcher.
         device->Release();
         w.d->Stop();
         EXPECT_EQ(w.d->GetDevice(&device), E_FAIL);
         EXPECT_EQ(device, nullptr);
     },
     // The second Start lists the device again, and a started dispatcher
     // starts what it adds.
     {"device start", "device start", "device start", "listed 2", "device stop", "device stop"}},
    {"AddProviderWhenStartedStartsItAndHandsItsItemsToSubscribers",
     [](World& w) {
         w.started();
         w.d->Subscribe(w.a.get(), 5);
         w.d->Subscribe(w.b.get(), 5);
         w.log.clear();
         // q is enumerated once for each subscriber rather than once for all, and the newest
         // subscriber, b, is served first.
         EXPECT_EQ(w.d->AddProvider(w.q.get()), S_OK);
     },
     {"q start", "q enumerate", "b got i5", "q enumerate", "a got i5"}},
};

class DispatcherRules : public ::testing::TestWithParam<Case> {};

TEST_P(DispatcherRules, Run) {
    World w;
    GetParam().script(w);
    // Compared while w is still alive, before ~World stops and clears the dispatcher and adds
    // lines of its own.
    EXPECT_EQ(w.log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Edges, DispatcherRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatcher, TypesOutsideTheListsAreRefused) {
    World w;
    w.started();
    Ref<FakeItem> odd(new FakeItem(50, "odd"));
    Ref<FakeItem> negative(new FakeItem(-1, "neg"));
    // A value that is neither answer, to prove that a refused type still sets the output to 0.
    int32_t has = 7;
    EXPECT_EQ(w.d->Subscribe(w.a.get(), 50), E_INVALIDARG);
    EXPECT_EQ(w.d->Subscribe(w.a.get(), -1), E_INVALIDARG);
    EXPECT_EQ(w.d->Publish(odd.get()), E_INVALIDARG);
    EXPECT_EQ(w.d->Publish(negative.get()), E_INVALIDARG);
    EXPECT_EQ(w.d->HasSubscribers(50, &has), E_INVALIDARG);
    EXPECT_EQ(has, 0);
    // Unlike Subscribe, Unsubscribe accepts a type outside the lists and simply finds nothing to
    // remove.
    EXPECT_EQ(w.d->Unsubscribe(w.a.get(), 77), S_OK);
    EXPECT_TRUE(w.log.empty());
}

TEST(StatusObjects, ReferencesAndInterfaces) {
    Log log;
    auto* p = new FakeProvider("p", log, {});
    // The count runs 0 to 1 here, 2 with the queried sink, 3 with its AddRef, then back to 1. The
    // later query for IID_IStatusObject takes it to 2 and its Release to 1, so the final Release
    // destroys the object.
    EXPECT_EQ(p->AddRef(), 1u);
    void* out = nullptr;
    ASSERT_EQ(p->QueryInterface(IID_IItemSink, &out), S_OK);
    // The untyped pointer has to be cast to the very interface that was asked for; a cast to
    // another base would address the wrong part of the object.
    auto* sink = static_cast<IItemSink*>(out);
    EXPECT_EQ(sink->AddRef(), 3u);  // one count behind every interface
    EXPECT_EQ(sink->Release(), 2u);
    EXPECT_EQ(sink->Release(), 1u);
    ASSERT_EQ(p->QueryInterface(IID_IStatusObject, &out), S_OK);
    EXPECT_EQ(out, static_cast<IStatusProvider*>(p));  // the first interface
    static_cast<IStatusProvider*>(out)->Release();
    // A non-null start value shows that a failed query clears the output. It adds no reference
    // either, as the last Release still reaches 0.
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(p->QueryInterface(IID_IScanEntry, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(p->Release(), 0u);

    Ref<StatusItem> item(new StatusItem(7));
    IStatusItem* typed = nullptr;
    // With a null output the call only asks whether the item is of that type.
    EXPECT_EQ(item->QueryType(7, nullptr), S_OK);
    EXPECT_EQ(item->QueryType(3, &typed), E_NOINTERFACE);
    EXPECT_EQ(typed, nullptr);
    ASSERT_EQ(item->QueryType(7, &typed), S_OK);
    typed->Release();
    char name[4] = "xx";
    // An item without a name fails but still empties the buffer, so a caller that ignores the
    // result does not read stale text.
    EXPECT_EQ(item->GetName(name, sizeof name), E_NOTIMPL);
    EXPECT_STREQ(name, "");
}

TEST(StatusObjects, ItemStatePair) {
    Ref<FakeItem> item(new FakeItem(3, "i"));
    EXPECT_EQ(item->state(), kStateNotAvailable);
    EXPECT_EQ(item->previousState(), kStateNew);
    // The new item's two states differ, which counts as a change. Taking the change uses it up, so
    // the next call answers false until a state is set that differs.
    EXPECT_TRUE(item->TakeChange());  // a new item reports its first look
    EXPECT_FALSE(item->TakeChange());
    item->SetState(1);
    item->SetState(0);  // a changed value without a change of state
    EXPECT_TRUE(item->TakeChange());
    item->SetState(0);
    EXPECT_FALSE(item->TakeChange());
}

}  // namespace
}  // namespace statustest
