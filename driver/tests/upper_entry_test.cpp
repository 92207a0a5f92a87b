// The driver's entry and the instance table.
#include <gtest/gtest.h>

#include <vector>

#include "adapter/shared/record_types.h"
#include "driver/cxf/cxf.h"
#include "driver/driver_globals.h"
#include "driver/instance_table.h"
#include "driver/tests/core_machine.h"

using namespace kern;
using coretest::DriverMachine;

namespace {

// Loads the driver on several Windows editions, some refusing NDIS versions, and checks what it
// tries, registers and reports; then exercises the instance table and the identity record. Each
// EntryCase sets up a machine and states the outcome, with kBuildNdis51 choosing the list that
// suits the driver under test. The table tests need no machine: they claim entries, link the
// layers' pointers to them and look up one layer from another.
struct EntryCase {
    win32::Edition edition;
    std::vector<UCHAR> refusedMinors;  // of 5.x
    NTSTATUS status;
    std::vector<UCHAR> attemptedMinors;
    uint16_t registered;
    uint32_t osLevel;
};

// QLKIV51B tries 5.1 and falls back to the same characteristics as 5.0;
// QLKIV51 registers 5.0 only.
std::vector<EntryCase> entryCases() {
    using E = win32::Edition;
    // With minor 1 refused on XP, the attempts are 1 then 0 and 5.0 is registered, while the OS
    // level stays XP: the level follows the edition and not the registered version.
    if (kBuildNdis51)
        return {
            {E::WinXP, {}, STATUS_SUCCESS, {1}, kNdisVersion51, kOsLevelXp},
            {E::Win2000, {}, STATUS_SUCCESS, {1, 0}, kNdisVersion50, kOsLevel2000},
            {E::WinXP, {1}, STATUS_SUCCESS, {1, 0}, kNdisVersion50, kOsLevelXp},
            {E::WinXP, {1, 0}, STATUS_UNSUCCESSFUL, {1, 0}, kNdisVersion50, kOsLevelXp},
        };
    // Minor 0 is the one attempt here, so refusing it fails the load with nothing to fall back to.
    return {
        {E::Win98, {}, STATUS_SUCCESS, {0}, kNdisVersion50, kOsLevel98},
        {E::WinME, {}, STATUS_SUCCESS, {0}, kNdisVersion50, kOsLevelMe},
        {E::Win98, {0}, STATUS_UNSUCCESSFUL, {0}, kNdisVersion50, kOsLevel98},
    };
}

TEST(DriverEntry, RegistersTheNewestVersionTheMachineOffers) {
    for (const EntryCase& c : entryCases()) {
        SCOPED_TRACE(std::string(win32::editionName(c.edition)) + " refusing " +
                     std::to_string(c.refusedMinors.size()));
        DriverMachine m(c.edition);
        // Refusals have to be in place before load, which makes the attempts.
        for (UCHAR minor : c.refusedMinors) m.ndis.refuseVersion(5, minor);
        EXPECT_EQ(m.load(), c.status);
        EXPECT_EQ(OsLevel, c.osLevel);
        NdisDriver* d = m.ndis.driver();
        ASSERT_NE(d, nullptr);
        std::vector<UCHAR> attempted;
        for (const auto& a : d->attempts) attempted.push_back(a.minor);
        EXPECT_EQ(attempted, c.attemptedMinors);
        EXPECT_EQ(d->registered, c.status == STATUS_SUCCESS);
        // A failed load has no version or handlers to compare, so the remaining checks are skipped
        // for that case.
        if (c.status != STATUS_SUCCESS) {
            EXPECT_EQ(d->terminateCount, 1) << "a refused driver leaves no wrapper";
            continue;
        }
        EXPECT_EQ(RegisteredNdisVersion, c.registered);
        // Only a 5.1 registration carries the PnP and shutdown handlers.
        EXPECT_EQ(d->chars.PnPEventNotifyHandler != nullptr, c.registered == kNdisVersion51);
        EXPECT_EQ(d->chars.AdapterShutdownHandler != nullptr, c.registered == kNdisVersion51);
    }
}

TEST(DriverEntry, BelowNdis51TheAdapterRegistersItsShutdownHandler) {
    // Picks an edition on which either build ends up registered as 5.0: on Windows 2000 the 5.1
    // build falls back, on Windows 98 the other build has only 5.0.
    DriverMachine m(kBuildNdis51 ? win32::Edition::Win2000 : win32::Edition::Win98);
    ASSERT_EQ(m.load(), STATUS_SUCCESS);
    m.addCard();
    NdisAdapter* a = m.start(0);
    ASSERT_TRUE(a->started());
    EXPECT_NE(a->shutdownHandler_, nullptr);
    m.halt(a);
    EXPECT_EQ(a->shutdownHandler_, nullptr) << "deregistered at halt";
}

class InstanceTableTest : public ::testing::Test {
  protected:
    // The table is global, so it is emptied on both sides of a test to keep claims from leaking
    // into the next one.
    void SetUp() override { InstanceReset(); }
    void TearDown() override { InstanceReset(); }
    // Distinct fake contexts; the table only compares them.
    template <class T>
    static T* fake(uintptr_t n) {
        // Adding 1 keeps n = 0 from giving null, which the lookups treat as no key: 0 becomes
        // 0x1000 and 5 becomes 0x6000.
        return reinterpret_cast<T*>(0x1000 * (n + 1));
    }
};

TEST_F(InstanceTableTest, ThirtyThirdClaimIsRefusedAndAReleasedEntryIsReusedFirst) {
    for (int i = 0; i < kInstanceEntries; ++i)
        EXPECT_EQ(InstanceClaim(fake<void>(0), fake<void>(i), fake<UNAdapter>(i)), i);
    EXPECT_EQ(InstanceClaim(fake<void>(0), fake<void>(99), fake<UNAdapter>(99)), -1);
    // Released as 20 then 5 but handed out as 5 then 20: a claim takes the lowest free index, not
    // the one freed last.
    InstanceRelease(20);
    InstanceRelease(5);
    EXPECT_EQ(InstanceClaim(fake<void>(0), fake<void>(40), fake<UNAdapter>(40)), 5);
    EXPECT_EQ(InstanceClaim(fake<void>(0), fake<void>(41), fake<UNAdapter>(41)), 20);
}

TEST_F(InstanceTableTest, LookupsFollowTheLayersAndIgnoreNullKeys) {
    auto* up = fake<UNAdapter>(1);
    auto* core = fake<QLAdapter>(2);
    auto* ifb = fake<IFB>(3);
    auto* usb = fake<USBDevice>(4);
    const int i = InstanceClaim(fake<void>(0), fake<void>(9), up);
    // Each setter finds its entry by a key stored earlier: the core by the handle given to the
    // claim, the IFB by the core, the USB device by the upper adapter. The IFB therefore cannot be
    // set before the core.
    InstanceSetCore(core, fake<void>(9));
    InstanceSetIfb(ifb, core);
    InstanceSetUsb(usb, up);
    EXPECT_EQ(InstanceUpperToCore(up), core);
    EXPECT_EQ(InstanceCoreToUpper(core), up);
    EXPECT_EQ(InstanceIfbToUsb(ifb), usb);
    EXPECT_EQ(InstanceUsbToIfb(usb), ifb);
    EXPECT_EQ(InstanceUsbToCore(usb), core);
    EXPECT_EQ(InstanceUpperToCore(nullptr), nullptr);
    EXPECT_EQ(InstanceUsbToCore(nullptr), nullptr);
    // A setter whose key matches no entry changes nothing.
    InstanceSetIfb(fake<IFB>(7), fake<QLAdapter>(8));
    EXPECT_EQ(InstanceUsbToIfb(usb), ifb);
    // Takes only the IFB out of the entry; the path from the USB device to the core must survive
    // until the release.
    InstanceClearIfb(i);
    EXPECT_EQ(InstanceIfbToUsb(ifb), nullptr);
    EXPECT_EQ(InstanceUsbToCore(usb), core);
    InstanceRelease(i);
    EXPECT_EQ(InstanceUpperToCore(up), nullptr);
}

}  // namespace

namespace {

TEST(DriverBuild, EachBuildCarriesItsOwnVariantInTheDriversIdentity) {
    const LTV* identity = CXFDriverRecord(RID_DRV_IDENTITY);
    ASSERT_NE(identity, nullptr);
    // Only the second word tells the builds apart: 2 for the 5.1 build, 1 for the other.
    EXPECT_EQ(identity->words,
              (std::vector<uint16_t>{51, kBuildNdis51 ? uint16_t{2} : uint16_t{1}, 7, 64}));
}

}  // namespace
