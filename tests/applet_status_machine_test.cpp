// The applet's status objects on a whole XP machine with the real driver and
// the simulated RQ630 in the default air (Tarnet-AP-1 "tarnet" on channel
// 3, Tarnet-AP-2 "tarnet-office" on channel 11), ticking on the poll timer's
// hidden window through the simulated clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "applet/request_seam.h"
#include "applet/status/scan_provider.h"
#include "applet/status/status_adapter_provider.h"
#include "applet/status/status_connection_provider.h"
#include "applet/status/status_dispatcher.h"
#include "applet/status/status_poll_timer.h"
#include "applet/status/tests/status_fakes.h"
#include "applet/store/adapter_list.h"
#include "applet/store_layout.h"
#include "applet/texts.h"
#include "machine/host/test_machine.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user32.h"
#include "testing/simulated_adapter.h"

namespace {

using namespace status;
using sched::ms;
using sched::seconds;

// setenv is told not to overwrite, so a TARNET_BIN_DIR already in the environment wins over the
// built-in test folder. StatusOnMachine has this as its base class, so the variable is set before
// its desktop and machine members are built.
struct BinFolder {
    BinFolder() { ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0); }
};

using Recorder = statustest::StateSink;

// The scan-name puts that went to the driver, through the applet's seam.
std::vector<uint16_t> gPutTypes;
// Notes the second word of each request, its type, and then forwards the request unchanged, so the
// driver still does the work. A request shorter than two words is forwarded without being noted.
// The list is global and outlives a test, so each test that reads it clears it first.
class PutRecorder final : public LibraryRequestSeam {
  public:
    uint32_t putInfo(DriverConnection* c, std::span<uint16_t> ltv) override {
        if (ltv.size() >= 2) gPutTypes.push_back(ltv[1]);
        return LibraryRequestSeam::putInfo(c, ltv);
    }
};

class StatusOnMachine : private BinFolder {
  public:
    explicit StatusOnMachine(machine::TestMachineOptions o = {},
                             const std::function<void(machine::TestMachine&)>& before = {})
        : m(std::move(o)) {
        // The hook gets the machine built but not yet started, the moment for driver values that
        // must be in place at boot.
        if (before) before(m);
        const machine::HostReport started = m.start();
        EXPECT_TRUE(started.ok) << started.text();
        // Three simulated seconds give the adapter time to join before any status object looks at
        // it.
        m.runFor(seconds(3));
    }
    // The desktop is shut down while the machine still exists, and the short run afterwards lets
    // tasks act on that. The members then go in reverse order, the machine before the desktop.
    ~StatusOnMachine() {
        desk.shutdown();
        m.runFor(ms(1));
    }

    // The dispatcher a status window builds: the poll timer, the status
    // and connection providers, the recorder on the types given; body runs
    // on the started objects with the adapter list built.
    void withStatus(std::vector<int32_t> types,
                    const std::function<void(CStatusDispatcher&, Recorder&)>& body) {
        // The whole sequence runs inside the machine because pump needs a current scheduler to
        // sleep on. The adapter list is built before the providers start and freed only after Stop
        // and Clear. A failing ASSERT in body returns from body alone, so this teardown still
        // runs.
        m.run([&] {
            applet::BuildAdapterList(kProfileStoreKey, applet::kProductCode);
            Ref<CStatusDispatcher> d(new CStatusDispatcher);
            Ref<CPollTimer> timer(new CPollTimer);
            Ref<CAdapterStatusProvider> status(new CAdapterStatusProvider);
            Ref<CConnectionProvider> connection(new CConnectionProvider);
            Ref<Recorder> recorder(new Recorder);
            d->AddProvider(timer.get());
            d->AddProvider(status.get());
            d->AddProvider(connection.get());
            // Subscribing before Start lets the recorder see the very first publishes.
            for (int32_t t : types) d->Subscribe(recorder.get(), t);
            d->Start();
            body(*d, *recorder);
            d->Stop();
            d->Clear();
            applet::FreeAdapterList();
        });
    }

    // The window's message loop, for d of simulated time.
    static void pump(sched::Nanos d) {
        sched::Scheduler& cpu = sched::Scheduler::current();
        const sched::Nanos end = cpu.now() + d;
        win32::MSG msg;
        while (cpu.now() < end) {
            // PeekMessage does not block, so the end time is checked again after each message.
            // Only an empty queue leads to the sleep, which lets simulated time move on and the
            // poll timer come due. The last sleep may begin just before the end, so a pump can
            // overrun by up to 20 ms.
            if (win32::PeekMessage(&msg, nullptr, 0, 0, win32::PM_REMOVE))
                win32::DispatchMessage(&msg);
            else
                sched::Scheduler::sleep(ms(20));
        }
    }

    ui::Desktop desk;
    machine::TestMachine m;
};

TEST(StatusOnMachine, JoinedAdapterIsPublishedThenNothingForTenSteadyTicks) {
    StatusOnMachine s;
    s.withStatus({3, 7, 10}, [&](CStatusDispatcher& d, Recorder& r) {
        StatusOnMachine::pump(seconds(3));
        // The providers' items, through a sink that takes them as they come.
        struct Take final : StatusObject<IItemSink> {
            HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
            // One sink serves all three subscriptions: each item is tried against every type, and
            // the latest match is kept in its Ref beyond this call.
            HRESULT OnItem(IStatusItem* item) override {
                if (auto p = itemOfType<CPortStatusItem>(item, kItemPortStatus)) port = p;
                if (auto n = itemOfType<CNetworkNameItem>(item, kItemNetworkName)) name = n;
                if (auto b = itemOfType<CBssidItem>(item, kItemBssid)) bssid = b;
                return S_OK;
            }
            Ref<CPortStatusItem> port;
            Ref<CNetworkNameItem> name;
            Ref<CBssidItem> bssid;
        };
        Ref<Take> take(new Take);
        for (int32_t t : {3, 7, 10}) d.Subscribe(take.get(), t);
        // Nothing is pumped between Subscribe and this check, so it also demands that a late
        // subscriber is handed the current items at once. It guards the dereferences below as
        // well.
        ASSERT_TRUE(take->port && take->name && take->bssid);
        uint16_t port = 0, channel = 0;
        take->port->GetPortStatus(&port);
        take->port->GetCurrentChannel(&channel);
        EXPECT_EQ(port, 4);
        EXPECT_EQ(channel, 3);
        char name[64] = {};
        EXPECT_EQ(take->name->GetNetworkName(name, sizeof name), S_OK);
        EXPECT_STREQ(name, "tarnet");
        uint8_t bssid[6] = {};
        EXPECT_EQ(take->bssid->GetBssid(bssid, sizeof bssid), S_OK);
        EXPECT_EQ(std::vector<uint8_t>(bssid, bssid + 6),
                  (std::vector<uint8_t>{0x02, 0x54, 0x4E, 0xAA, 0x00, 0x01}));
        // A log entry is the item type, a slash and a state: 0 for an item that is there, 1 for
        // one that is unavailable, as the out-of-range test expects for 7 and 10.
        for (const char* seen : {"3/0", "7/0", "10/0"})
            EXPECT_NE(std::find(r.log.begin(), r.log.end(), seen), r.log.end()) << seen;
        // Only the recorder stays subscribed for the quiet stretch, and its log is emptied so that
        // the first publishes do not count.
        d.Unsubscribe(take.get(), kEveryItemType);
        r.log.clear();
        // Ten ticks of 1500 ms make 15 s.
        StatusOnMachine::pump(ms(10 * 1500));
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty log.
        EXPECT_TRUE(r.log.empty()) << r.log.size() << " publishes, first " << r.log.front();
    });
}

TEST(StatusOnMachine, AccessPointOutOfRangeMakesTheConnectionItemsUnavailable) {
    machine::TestMachineOptions o;
    sim::air::Scenario air = sim::air::defaultScenario();
    // The loss is set late enough for the join to come first. Start-up takes 3 s and the first
    // pump 5 s, so the log is cleared about 8 s in; the 40 s pump then runs to about 48 s and
    // contains the event at 20 s.
    air.timeline.push_back({seconds(20), "Tarnet-AP-1", sim::air::Event::Kind::OutOfRange, 0});
    // Only the one network: the adapter has nothing else to join.
    air.accessPoints.erase(std::remove_if(air.accessPoints.begin(), air.accessPoints.end(),
                                          [](const auto& ap) { return ap.ssid != "tarnet"; }),
                           air.accessPoints.end());
    o.scenario = air;
    StatusOnMachine s(o);
    s.withStatus({3, 7, 10}, [&](CStatusDispatcher&, Recorder& r) {
        StatusOnMachine::pump(seconds(5));
        // Without this the 3/0 from the join would satisfy the check below, and a missing publish
        // after the loss would go unnoticed.
        r.log.clear();
        StatusOnMachine::pump(seconds(40));
        // The port status item itself stays available and is published again with its new state;
        // only the network name and BSSID turn unavailable.
        EXPECT_NE(std::find(r.log.begin(), r.log.end(), "3/0"), r.log.end());
        EXPECT_NE(std::find(r.log.begin(), r.log.end(), "7/1"), r.log.end());
        EXPECT_NE(std::find(r.log.begin(), r.log.end(), "10/1"), r.log.end());
    });
}

// The scan provider as the Identify-network page adds it, after Start.
struct ScanRun {
    std::vector<std::string> names;
    uint32_t maxSeen = 0;
};

// Runs a scan provider for runFor and copies out the network names and the highest seen count over
// all entries of all groups. An empty list yields no names and a count of 0.
ScanRun scanOn(StatusOnMachine& s, sched::Nanos runFor) {
    ScanRun run;
    s.withStatus({3, 9}, [&](CStatusDispatcher& d, Recorder&) {
        Ref<CScanProvider> scan(new CScanProvider);
        d.AddProvider(scan.get());
        StatusOnMachine::pump(runFor);
        INetworkGroup* g = nullptr;
        // First and Next hand out a reference that the caller must release, for groups and entries
        // alike. Any result other than S_OK ends the walk.
        for (HRESULT h = scan->list()->First(&g); h == S_OK; h = scan->list()->Next(&g)) {
            char name[34];
            g->GetName(name, sizeof name);
            run.names.push_back(name);
            IScanEntry* e = nullptr;
            for (HRESULT q = g->First(&e); q == S_OK; q = g->Next(&e)) {
                uint32_t seen = 0;
                e->GetSeenCount(&seen);
                run.maxSeen = std::max(run.maxSeen, seen);
                e->Release();
            }
            g->Release();
        }
        // The provider's Ref is local to this body while the dispatcher lives on, so it is taken
        // out before the body returns.
        d.RemoveProvider(scan.get());
    });
    return run;
}

TEST(StatusOnMachine, ScanListHoldsBothNetworksAndASecondScanRaisesTheSeenCount) {
    StatusOnMachine s;
    gPutTypes.clear();
    PutRecorder recorder;
    // The seam refers to the recorder, so it is declared after it and destroyed before it. Both
    // come after the machine has started, so puts made during start-up are not recorded.
    ScopedRequestSeam seam(recorder);
    const ScanRun run = scanOn(s, seconds(4));
    std::vector<std::string> names = run.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"tarnet", "tarnet-office"}));
    EXPECT_GE(run.maxSeen, 1u);
    // Must be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_FALSE(gPutTypes.empty());
    // The simulated station firmware's supplier range tops out at 8.
    EXPECT_EQ(gPutTypes.front(), 0xFC02);
}

TEST(StatusOnMachine, FirmwareWhoseRangeReachesElevenGetsTheScanName) {
    machine::TestMachineOptions o;
    sim::rq630::AdapterOptions adapter = machine::deviceOptions(1);
    // The last word is the top of the range, 11 here against 8 in the simulated firmware. That
    // difference alone turns the first put from 0xFC02 in the test above into 0xFCB2.
    adapter.recordOverrides[0xFD21] = {0, 4, 1, 8, 11};
    o.devices.push_back(adapter);
    // A download would put the image's own range (top 8) back.
    StatusOnMachine s(o, [](machine::TestMachine& m) { m.setDriverValue(1, "DLT", 0); });
    gPutTypes.clear();
    PutRecorder recorder;
    ScopedRequestSeam seam(recorder);
    // The returned names are ignored: only the first put matters, so a shorter run than the 4 s
    // above is enough.
    scanOn(s, seconds(2));
    ASSERT_FALSE(gPutTypes.empty());
    EXPECT_EQ(gPutTypes.front(), 0xFCB2);
}

}  // namespace
