/*
 * Exercises the NDIS host against a recording miniport: registration, configuration,
 * serialization, send, receive, reset, plug and play, power, shutdown, memory failure and timers.
 * A test sets the knobs in mp and config, calls load() so that DriverEntry registers, and then
 * start() to run the miniport's initialize. Traffic goes in through the adapter's protocol(), and
 * the scheduler has to run before pended work shows up in the records. Checks then compare what
 * the miniport saw (mp) with what the protocol was told. Time is simulated, so elapsed times can
 * be compared exactly.
 */
#include "platform/kernel/ndis_host.h"
#include "platform/kernel/usb_bus.h"
#include "platform/tests/kernel_fixture.h"
#include "platform/tests/kernel_test_miniport.h"

using namespace kern;
using kerntest::gMiniport;
using kerntest::KernelFixture;
using kerntest::TestMiniport;

namespace {

// Adds a miniport and an NDIS host to the booted kernel. The kernel is a base class member, so it
// exists before ndis takes a reference to it and is destroyed after ndis. The handlers reach mp
// through the global gMiniport, so two of these fixtures must not be alive at once.
struct NdisFixture : KernelFixture {
    TestMiniport mp;
    Ndis ndis{kernel};
    std::shared_ptr<MapConfigSource> config = std::make_shared<MapConfigSource>();
    // Stays STATUS_PENDING until load() has stored DriverEntry's result, so a test that forgot
    // load() can't mistake it for success.
    NTSTATUS entry = STATUS_PENDING;

    explicit NdisFixture(win32::Edition edition = win32::Edition::WinXP) : KernelFixture(edition) {
        // Must be set before load(), because DriverEntry already reads the try51 knob through this
        // pointer.
        gMiniport = &mp;
        // The miniport's initialize fails without an Environment value, so one is supplied by
        // default; tests overwrite or erase it.
        config->setDword("Environment", 7);
    }
    // This runs before the members are destroyed, so no handler may be called from here on: it
    // would find a null gMiniport.
    ~NdisFixture() { gMiniport = nullptr; }
    void load() {
        run([&] { entry = ndis.loadDriver(kerntest::TestDriverEntry, "QLTEST"); });
    }
    // Returns the adapter even when its initialize failed, so callers check started() or
    // initializeStatus(). Needs load() first, since it uses ndis.driver().
    NdisAdapter* start(const std::string& name = "adapter") {
        NdisAdapter* a = nullptr;
        run([&] {
            a = ndis.startAdapter(*ndis.driver(), {name, config, nullptr, {NdisMedium802_3}, ""});
        });
        return a;
    }
    void halt(NdisAdapter* a) {
        run([&] { ndis.haltAdapter(*a); });
    }
    // Lets queued work items, timers and held requests run for a stretch of simulated time. The
    // default of 1000 ms exceeds the miniport's own delays of 100 ms for a pended query and 50 ms
    // for a reset.
    void settle(int64_t ms = 1000) { sched.runFor(sched::ms(ms)); }
};

TEST(NdisRegistration, VersionAcceptedByEditionAndKnobs) {
    struct Case {
        win32::Edition edition;
        // Major and minor pairs that refuseVersion() turns down on top of what the edition itself
        // refuses.
        std::vector<std::pair<int, int>> refused;
        std::vector<NDIS_STATUS> attempts;
        NTSTATUS entry;
        // Compared only when registration succeeds; the 0 in the row that fails is a filler.
        UCHAR minor;
    } cases[] = {
        {win32::Edition::WinXP, {}, {NDIS_STATUS_SUCCESS}, STATUS_SUCCESS, 1},
        {win32::Edition::Win2000,
         {},
         {NDIS_STATUS_BAD_VERSION, NDIS_STATUS_SUCCESS},
         STATUS_SUCCESS,
         0},
        {win32::Edition::WinXP,
         {{5, 1}},
         {NDIS_STATUS_BAD_VERSION, NDIS_STATUS_SUCCESS},
         STATUS_SUCCESS,
         0},
        {win32::Edition::WinXP,
         {{5, 1}, {5, 0}},
         {NDIS_STATUS_BAD_VERSION, NDIS_STATUS_BAD_VERSION},
         STATUS_UNSUCCESSFUL,
         0},
        {win32::Edition::Win98,
         {},
         {NDIS_STATUS_BAD_VERSION, NDIS_STATUS_SUCCESS},
         STATUS_SUCCESS,
         0},
    };
    // DriverEntry tries 5.1 and then 5.0, so attempts holds one status when 5.1 is taken and two
    // otherwise. With both versions refused it terminates the wrapper, which is where the
    // terminateCount of 1 comes from.
    for (const Case& c : cases) {
        NdisFixture f(c.edition);
        for (auto [ma, mi] : c.refused) f.ndis.refuseVersion(UCHAR(ma), UCHAR(mi));
        f.load();
        EXPECT_EQ(f.entry, c.entry);
        EXPECT_EQ(f.mp.registrations, c.attempts);
        ASSERT_NE(f.ndis.driver(), nullptr);
        EXPECT_EQ(f.ndis.driver()->registered, c.entry == STATUS_SUCCESS);
        if (c.entry == STATUS_SUCCESS)
            EXPECT_EQ(f.ndis.driver()->minor, c.minor);
        else
            EXPECT_EQ(f.ndis.driver()->terminateCount, 1);
    }
}

TEST(NdisRegistration, CharacteristicsWithAHangCheckOrShortLengthAreRefused) {
    NdisFixture f;
    f.load();
    NdisDriver* d = f.ndis.driver();
    // Starts from the characteristics that load() registered successfully, so each refusal below
    // comes from the one thing changed.
    NDIS51_MINIPORT_CHARACTERISTICS c = d->chars;
    c.MajorNdisVersion = 5;
    c.MinorNdisVersion = 1;
    f.run([&] {
        // The version says 5.1 but the length is that of the 5.0 structure, so the two contradict
        // each other.
        EXPECT_EQ(NdisMRegisterMiniport(d, &c, sizeof(NDIS50_MINIPORT_CHARACTERISTICS)),
                  NDIS_STATUS_BAD_CHARACTERISTICS);
        // The length is now right, which leaves the hang check handler as the sole reason for a
        // refusal.
        c.CheckForHangHandler = [](NDIS_HANDLE) -> BOOLEAN { return FALSE; };
        EXPECT_EQ(NdisMRegisterMiniport(d, &c, sizeof c), NDIS_STATUS_BAD_CHARACTERISTICS);
    });
}

// The same stored string reaches the driver as UTF-16 little endian on WinXP, where byte 0x80
// becomes U+20AC and so the bytes AC 20, and as single bytes on Win98.
TEST(NdisConfiguration, IntegersAndStringsAsTheEditionHandsThemOut) {
    struct Case {
        win32::Edition edition;
        std::vector<uint8_t> name;
        NDIS_PARAMETER_TYPE type;
    } cases[] = {
        {win32::Edition::WinXP,
         {'A', 0, 'b', 0, 0xAC, 0x20},
         NdisParameterString},  // 0x80 is the euro sign
        {win32::Edition::Win98, {'A', 'b', 0x80}, NdisParameterString},
    };
    for (const Case& c : cases) {
        NdisFixture f(c.edition);
        // Replaces the fixture's DWORD 7 with text, so the read has to parse "42" as decimal.
        // HexValue is read as hexadecimal, so "1F" gives 31.
        f.config->setString("Environment", "42");
        f.config->setString("HexValue", "1F");
        // The miniport asks for "OwnName", so this spelling also checks that keywords match
        // without regard to case.
        f.config->setString("ownname", std::string("Ab\x80"));
        f.config->setString("NetworkAddress", "00a0c9112233");
        f.load();
        NdisAdapter* a = f.start();
        ASSERT_TRUE(a->started());
        EXPECT_EQ(f.mp.environment, 42u);
        EXPECT_EQ(f.mp.hexValue, 0x1Fu);
        EXPECT_EQ(f.mp.nameType, c.type);
        EXPECT_EQ(f.mp.nameBytes, c.name);
        EXPECT_EQ(f.mp.networkAddress, (std::vector<uint8_t>{0x00, 0xA0, 0xC9, 0x11, 0x22, 0x33}));
        // The miniport must have closed its configuration handle before initialize returned.
        EXPECT_EQ(a->unclosedConfigurations(), 0);
        f.halt(a);
    }
}

TEST(NdisConfiguration, MissingOrMalformedValuesFailTheRead) {
    NdisFixture f;
    // The trailing letter makes the text no integer. The read has to fail rather than return 12,
    // and initialize passes that failure on.
    f.config->setString("Environment", "12x");
    f.load();
    NdisAdapter* a = f.start();
    EXPECT_FALSE(a->started());
    EXPECT_EQ(a->initializeStatus(), NDIS_STATUS_FAILURE);
    // The malformed string had replaced the fixture's default, so after this the keyword is absent
    // altogether.
    f.config->erase("Environment");
    EXPECT_FALSE(f.start("second")->started());
    EXPECT_TRUE(f.faults.empty());
}

// Three adapters start in parallel tasks and later halt in parallel tasks. The handlers sleep
// while they count themselves in, so an overlap would raise maxInitHalt above 1.
TEST(NdisSerialization, InitializeAndHaltNeverOverlapDriverWide) {
    NdisFixture f;
    f.mp.initWaitMs = 300;
    f.mp.haltWaitMs = 200;
    f.load();
    std::vector<NdisAdapter*> adapters(3, nullptr);
    for (int i = 0; i < 3; ++i)
        f.sched.spawn([&, i] {
            adapters[size_t(i)] = f.ndis.startAdapter(
                *f.ndis.driver(),
                {"a" + std::to_string(i), f.config, nullptr, {NdisMedium802_3}, ""});
        });
    f.sched.run();
    for (NdisAdapter* a : adapters) ASSERT_TRUE(a && a->started());
    for (NdisAdapter* a : adapters) f.sched.spawn([&f, a] { f.ndis.haltAdapter(*a); });
    f.sched.run();
    EXPECT_EQ(f.mp.maxInitHalt, 1);
    EXPECT_EQ(f.mp.calls, (std::vector<std::string>{"initialize", "initialize", "initialize",
                                                    "halt", "halt", "halt"}));
    // Durations add up only if nothing overlapped: 3 x 300 + 3 x 200 = 1500 ms. Parallel handlers
    // would have finished after 500 ms.
    EXPECT_EQ(f.sched.now(), sched::ms(3 * 300 + 3 * 200));
}

TEST(NdisSerialization, OneRequestOutstandingAndPendedQueriesCompleteInOrder) {
    NdisFixture f;
    f.load();
    NdisAdapter* a = f.start();
    // Each of these takes 100 ms in a work item, so the three need 300 ms one after another, well
    // within settle().
    for (int i = 0; i < 3; ++i) a->protocol().query(kerntest::OID_TEST_PENDING, 8);
    a->protocol().query(OID_GEN_MEDIA_CONNECT_STATUS, 4);
    f.settle();
    EXPECT_EQ(f.mp.maxOutstanding, 1);
    ASSERT_EQ(a->protocol().requestsDone.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a->protocol().requestsDone[size_t(i)].status, NDIS_STATUS_SUCCESS);
        EXPECT_EQ(a->protocol().requestsDone[size_t(i)].data,
                  (std::vector<uint8_t>{'D', 'O', 'N', 'E'}));
    }
    // The clock stands at exactly the 1000 ms of settle(), so loading and starting took no
    // simulated time.
    EXPECT_EQ(f.sched.now(), sched::ms(1000));
    EXPECT_FALSE(f.mp.handlerAtWrongLevel);
}

TEST(NdisSerialization, NoHandlerBeforeInitializeSucceedsOrAfterHaltStarts) {
    NdisFixture f;
    f.mp.initWaitMs = 500;
    f.load();
    f.sched.spawn([&] {
        f.ndis.startAdapter(*f.ndis.driver(), {"a", f.config, nullptr, {NdisMedium802_3}, ""});
    });
    // Initialize sleeps until 500 ms, so at 100 ms the adapter is listed but not yet started.
    f.sched.runFor(sched::ms(100));
    ASSERT_EQ(f.ndis.adapters().size(), 1u);
    NdisAdapter* a = f.ndis.adapters()[0];
    a->protocol().query(OID_GEN_MEDIA_CONNECT_STATUS, 4);
    a->protocol().send(std::vector<uint8_t>(60, 1));
    f.sched.runFor(sched::ms(100));
    // At 200 ms initialize is still asleep, and the query and send issued at 100 ms must be held
    // back.
    EXPECT_EQ(f.mp.calls, std::vector<std::string>{"initialize"});
    f.settle();
    EXPECT_EQ(f.mp.calls, (std::vector<std::string>{"initialize", "query", "send"}));
    f.halt(a);
    a->protocol().query(OID_GEN_MEDIA_CONNECT_STATUS, 4);
    f.settle();
    EXPECT_EQ(f.mp.calls.back(), "halt");
    // The late query is completed by NDIS itself with a closing status, which is why "halt"
    // remains the miniport's last call.
    EXPECT_EQ(a->protocol().requestsDone.back().status, NDIS_STATUS_CLOSING);
}

TEST(NdisSerialization, HaltWaitsForThePendedRequest) {
    NdisFixture f;
    f.load();
    NdisAdapter* a = f.start();
    a->protocol().query(kerntest::OID_TEST_PENDING, 4);
    // Long enough for the query to reach the miniport and pend, far short of the 100 ms its work
    // item needs, so halt arrives while the request is outstanding.
    f.sched.runFor(sched::ms(10));
    f.halt(a);
    ASSERT_EQ(a->protocol().requestsDone.size(), 1u);
    EXPECT_EQ(a->protocol().requestsDone[0].status, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(f.mp.calls.back(), "halt");
}

TEST(NdisSend, ResourcesHoldThePacketUntilTheMiniportSaysSo) {
    NdisFixture f;
    // The second send will be refused once with NDIS_STATUS_RESOURCES.
    f.mp.resourcesForSend = 2;
    f.load();
    NdisAdapter* a = f.start();
    NdisProtocol& p = a->protocol();
    std::vector<uint8_t> frame(60);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i);
    // A header split over three buffers.
    p.send({{{frame.begin(), frame.begin() + 6}, true},
            {{frame.begin() + 6, frame.begin() + 13}, true},
            {{frame.begin() + 13, frame.end()}, true}});
    // This is the send that gets refused. NDIS must keep it and hold the next one behind it, so
    // after settle() one packet is sent and one completed.
    const int held = p.send(frame);
    p.send(frame);
    f.settle();
    EXPECT_EQ(f.mp.sent.size(), 1u);
    EXPECT_EQ(f.mp.sent[0], frame);
    EXPECT_EQ(p.sendsDone.size(), 1u);
    f.run([&] { NdisMSendResourcesAvailable(a); });
    f.settle();
    EXPECT_EQ(f.mp.sent.size(), 3u);
    ASSERT_EQ(p.sendsDone.size(), 3u);
    // The refused packet completes ahead of the one queued after it, so order survives the retry.
    EXPECT_EQ(p.sendsDone[1].id, held);
    // An unmappable buffer is the miniport's to refuse.
    p.send(
        {{{frame.begin(), frame.begin() + 14}, true}, {{frame.begin() + 14, frame.end()}, false}});
    f.settle();
    EXPECT_EQ(f.mp.sent.size(), 3u);
    EXPECT_EQ(p.resourcesAvailable, 1);
}

TEST(NdisReceive, IndicationWithTransferDataInsideAndOneCompletePerBatch) {
    NdisFixture f;
    f.load();
    NdisAdapter* a = f.start();
    // A 14 byte header and 40 bytes of data, filled with their own index so that a wrong offset
    // shows in the bytes.
    f.mp.frame.assign(14 + 40, 0);
    for (size_t i = 0; i < f.mp.frame.size(); ++i) f.mp.frame[i] = uint8_t(i);
    // Asks for 20 bytes from data offset 10 into buffers of 5 and 15 bytes. Offset 10 lies at
    // frame index 14 + 10 = 24, so the expected bytes are 24 up to but not including 44.
    a->protocol().transferOnReceive(NdisProtocol::TransferPlan{10, 20, {5, 15}, false});
    f.run([&] { kerntest::TestIndicateFrame(a->context(), 0); });
    f.settle();
    NdisProtocol& p = a->protocol();
    ASSERT_EQ(p.receives.size(), 1u);
    EXPECT_EQ(p.receives[0].header.size(), 14u);
    EXPECT_EQ(p.receives[0].packetSize, 40u);
    EXPECT_EQ(p.receives[0].transferStatus, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(p.receives[0].data,
              std::vector<uint8_t>(f.mp.frame.begin() + 24, f.mp.frame.begin() + 44));
    // The order follows the miniport's timer function: the frame, the end of the batch, then the
    // media status and its completion.
    EXPECT_EQ(p.events, (std::vector<std::string>{"receive", "receive-complete", "status",
                                                  "status-complete"}));
    EXPECT_EQ(p.statuses, std::vector<NDIS_STATUS>{NDIS_STATUS_MEDIA_CONNECT});
    f.halt(a);
}

TEST(NdisReset, PendedResetHoldsRequestsAndReissuesTheAddressing) {
    NdisFixture f;
    f.load();
    NdisAdapter* a = f.start();
    NdisProtocol& p = a->protocol();
    p.set(OID_GEN_CURRENT_PACKET_FILTER, {0x0B, 0, 0, 0});
    f.settle();
    // Drops the first "set", so the one expected below can only come from NDIS reissuing the
    // packet filter.
    f.mp.calls.clear();
    p.reset();
    // Issued while the reset is pending for 50 ms. It has to wait for the reset and for the
    // reissued filter, which gives reset, set, query.
    p.query(OID_GEN_MEDIA_CONNECT_STATUS, 4);
    f.settle();
    ASSERT_EQ(p.resetsDone.size(), 1u);
    EXPECT_EQ(p.resetsDone[0].addressing, TRUE);
    EXPECT_EQ(f.mp.calls, (std::vector<std::string>{"reset", "set", "query"}));
    EXPECT_EQ(f.mp.packetFilter, 0x0Bu);
    f.run([&] { NdisMResetComplete(a, NDIS_STATUS_SUCCESS, TRUE); });  // a second completion
    EXPECT_TRUE(f.faulted("no reset pending"));
}

// The driver supplies a PnP handler in both passes; with try51 false it registers as 5.0, and then
// no event may reach that handler.
TEST(NdisPnp, UnplugGivesSurpriseRemovalThenHaltOnlyTo51Drivers) {
    for (bool try51 : {true, false}) {
        NdisFixture f;
        f.mp.try51 = try51;
        f.load();
        UsbBus bus;
        UsbPort& port = bus.addPort();
        NdisAdapter* a = nullptr;
        f.run([&] {
            a = f.ndis.startAdapter(*f.ndis.driver(),
                                    {"usb", f.config, port.deviceObject(), {NdisMedium802_3}, ""});
            // False reports battery power and true mains power, as the expected profiles show.
            f.ndis.powerProfile(false);
            f.ndis.powerProfile(true);
            f.ndis.removeAdapter(*a);
        });
        if (try51) {
            EXPECT_EQ(f.mp.pnpEvents, (std::vector<ULONG>{NdisDevicePnPEventPowerProfileChanged,
                                                          NdisDevicePnPEventPowerProfileChanged,
                                                          NdisDevicePnPEventSurpriseRemoved}));
            EXPECT_EQ(f.mp.powerProfiles,
                      (std::vector<ULONG>{NdisPowerProfileBattery, NdisPowerProfileAcOnline}));
        } else {
            EXPECT_TRUE(f.mp.pnpEvents.empty());
        }
        EXPECT_EQ(f.mp.calls.back(), "halt");
        // The adapter object is still readable after its removal; only its state has changed.
        EXPECT_EQ(a->state(), NdisAdapter::State::Halted);
    }
}

TEST(NdisPower, SleepHaltsAMiniportWithoutPowerManagementAndWakeInitializesItAgain) {
    struct Case {
        bool powerManagement;
        // Handler calls expected during sleep() and wake(). Without power management a refused
        // query leads to a halt, and waking initializes again and reissues the filter. With it,
        // the two sets carry D3 and D0.
        std::vector<std::string> sleepCalls, wakeCalls;
        NdisAdapter::Sleep asleep;
        std::vector<ULONG> powerStates;
    } cases[] = {
        {false, {"query", "halt"}, {"initialize", "set"}, NdisAdapter::Sleep::Halted, {}},
        {true,
         {"query", "query", "set"},
         {"set"},
         NdisAdapter::Sleep::PoweredDown,
         {NdisDeviceStateD3, NdisDeviceStateD0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.powerManagement ? "power management" : "none");
        NdisFixture f;
        f.mp.powerManagement = c.powerManagement;
        f.load();
        NdisAdapter* a = f.start();
        a->protocol().set(OID_GEN_CURRENT_PACKET_FILTER, {0x0B, 0, 0, 0});
        f.settle();
        f.mp.calls.clear();
        // Cleared so that a value of 0x0B after waking proves a reissue. A miniport that was
        // merely powered down gets none and keeps the 0.
        f.mp.packetFilter = 0;
        f.run([&] { f.ndis.sleep(); });
        EXPECT_EQ(f.mp.calls, c.sleepCalls);
        EXPECT_EQ(a->sleeping(), c.asleep);
        f.run([&] { f.ndis.sleep(); });  // once asleep, a second sleep leaves it be
        EXPECT_EQ(f.mp.calls, c.sleepCalls);
        f.mp.calls.clear();
        f.run([&] { f.ndis.wake(); });
        f.settle();
        EXPECT_EQ(f.mp.calls, c.wakeCalls);
        EXPECT_EQ(a->sleeping(), NdisAdapter::Sleep::Awake);
        EXPECT_TRUE(a->started());
        EXPECT_EQ(f.mp.powerStates, c.powerStates);
        // What the protocol set reached the miniport again after a new Initialize.
        EXPECT_EQ(f.mp.packetFilter, c.powerManagement ? 0u : 0x0Bu);
        f.halt(a);
    }
}

TEST(NdisShutdown, ShutdownHandlerOfThe51CharacteristicsOrTheRegisteredOne) {
    for (bool try51 : {true, false}) {
        NdisFixture f;
        f.mp.try51 = try51;
        // Gives each pass one usable route: the 5.1 characteristics, or a handler registered
        // during initialize. A count of 1 then shows that route ran exactly once.
        f.mp.registerShutdown = !try51;
        f.load();
        NdisAdapter* a = f.start();
        f.run([&] { f.ndis.shutdown(); });
        EXPECT_EQ(f.mp.shutdowns, 1);
        f.halt(a);
    }
}

TEST(NdisMemory, AllocationFailureFailsInitializeWithAnErrorLogEntry) {
    NdisFixture f;
    // Makes the first allocation with the miniport's tag fail, which is its adapter context,
    // allocated late in initialize.
    f.kernel.failAllocations(kerntest::kTestTag, 1);
    f.load();
    NdisAdapter* a = f.start("failing");
    EXPECT_FALSE(a->started());
    EXPECT_EQ(a->initializeStatus(), NDIS_STATUS_RESOURCES);
    ASSERT_EQ(f.ndis.errorLog().size(), 1u);
    EXPECT_EQ(f.ndis.errorLog()[0].adapter, "failing");
    EXPECT_EQ(f.ndis.errorLog()[0].code, NDIS_ERROR_CODE_OUT_OF_RESOURCES);
    // The three values the miniport passes to NdisWriteErrorLogEntry, in the same order.
    EXPECT_EQ(f.ndis.errorLog()[0].values, (std::vector<ULONG>{0, 0x554E, 401}));
}

TEST(NdisTimers, ATimerLeftSetAfterHaltIsAFault) {
    NdisFixture f;
    f.mp.cancelTimerAtHalt = false;
    f.load();
    NdisAdapter* a = f.start();
    // Sets the timer 500 ms ahead. Halt doesn't wait here and leaves the timer alone, so it is
    // still set when halt returns.
    f.run([&] { kerntest::TestIndicateFrame(a->context(), 500); });
    f.halt(a);
    EXPECT_TRUE(f.faulted("timer still set after Halt"));
}

}  // namespace
