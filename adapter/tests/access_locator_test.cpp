// The walk over the adapters' registry keys and the driver key lookup, on
// the keys an installer writes for each edition.
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "adapter/lib/access_state.h"
#include "adapter/lib/adapter_locator.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/shared/identifiers.h"
#include "adapter/tests/access_fixture.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_path.h"
#include "platform/win32/version.h"

using namespace win32;

namespace accesstest {
namespace {

using Found = std::tuple<std::string, std::string, int>;  // driver key path, name, bus kind

class Locator : public AccessMachine {
  protected:
    // The order of ids matters to callers, as the result lists the adapters in the order they are
    // reported.
    std::vector<Found> walk(DeviceIds ids = DeviceIdList) {
        std::vector<Found> found;
        EnumAdapterKeys(
            [&](const std::string& path, const std::string& name, int bus) {
                found.emplace_back(path, name, bus);
                // Nonzero asks for the next adapter; 0 would end the walk.
                return 1;
            },
            ids, "KIV");
        return found;
    }
    InstalledAdapter adapter(const std::string& id, const std::string& instance,
                             const std::string& classIndex) {
        InstalledAdapter a = adapterOf(id);
        a.instance = instance;
        a.classIndex = classIndex;
        return a;
    }
    // These tests call the library straight from the test body and not through runTool(), so they
    // need a state of their own here.
    ScopedAccessState state_;
};

TEST(AdapterIds, BusKindByPrefixIgnoringCase) {
    EXPECT_EQ(IsUsbId(DeviceIdList[1]), 1);
    EXPECT_EQ(IsUsbId("VID_E2A7&PID_0082"), 1);
    EXPECT_EQ(IsUsbId("vid_e2a7&pid_0082"), 1);
    EXPECT_EQ(IsUsbId(DeviceIdList[0]), 0);
    // The bare prefix is not enough to count as a USB identifier.
    EXPECT_EQ(IsUsbId("VID_"), 0);
    EXPECT_EQ(IsPciId(kPciId), 1);
    EXPECT_EQ(IsPciId("ven_1a2b&dev_3c4d"), 1);
    EXPECT_EQ(IsPciId(DeviceIdList[1]), 0);
}

TEST_F(Locator, FindsUsbPciAndPcCardAdaptersOnEveryPlugAndPlayEdition) {
    // The null entry ends the list. The three results are expected in the order of these
    // identifiers.
    const std::array<const char*, 4> ids{DeviceIdList[0], kPciId, DeviceIdList[1], nullptr};
    for (Edition e :
         {Edition::Win95, Edition::Win98, Edition::WinME, Edition::Win2000, Edition::WinXP}) {
        SCOPED_TRACE(std::string(editionName(e)));
        // The library remembers which system it found, so each change of edition needs a fresh
        // state or the answer for the previous one would be used.
        ScopedAccessState fresh;
        setEdition(e);
        const bool nt = isNtFamily(e);
        // A PC card is looked for under instance 1 on the NT family and 0 on the others, while the
        // PCI and USB adapters may have instance names of any form.
        InstalledAdapter card = adapter(DeviceIdList[0], nt ? "1" : "0", "0001");
        card.friendlyName = "PC card";
        InstalledAdapter pci = adapter(kPciId, "3&1&0", "0002");
        pci.deviceDesc = "PCI";
        // Has neither a friendly name nor a device description, so its reported name falls back to
        // the driver key's DriverDesc. The two adapters above cover the other two sources.
        InstalledAdapter usb = adapter(DeviceIdList[1], "5&2&1", "0003");
        const std::string cardKey = installAdapter(card);
        const std::string pciKey = installAdapter(pci);
        const std::string usbKey = installAdapter(usb);
        EXPECT_EQ(walk(ids), (std::vector<Found>{{cardKey, "PC card", BUS_PC_CARD},
                                                 {pciKey, "PCI", BUS_PCI},
                                                 {usbKey, "RQ630 Wireless LAN", BUS_USB}}));
        // 95, 98 and ME share one tree, as do 2000 and XP, so adapters left here would be reported
        // again for the next edition.
        DeleteRegKeyTree(HKEY_LOCAL_MACHINE, nt ? "System\\CurrentControlSet\\Enum" : "Enum");
    }
}

TEST_F(Locator, EveryInstanceSubkeyIsAnAdapterPresentOrNot) {
    InstalledAdapter first = adapter(usbId(), "5&1&1", "0000");
    first.friendlyName = "plugged";
    InstalledAdapter phantom = adapter(usbId(), "5&1&2", "0001");
    phantom.deviceDesc = "unplugged";
    InstalledAdapter noDriver = adapter(usbId(), "5&1&3", "0002");
    // The one instance that must not be reported, as nothing leads from it to a driver key.
    noDriver.hasDriverValue = false;
    const std::string a = installAdapter(first);
    const std::string b = installAdapter(phantom);
    installAdapter(noDriver);
    EXPECT_EQ(walk(), (std::vector<Found>{{a, "plugged", BUS_USB}, {b, "unplugged", BUS_USB}}));

    // The same walk one step at a time: s carries the position from call to call, so the same
    // object has to be passed each time. Running off the end returns 0 and sets the bus kind back
    // to BUS_NONE.
    AdapterEnumState s;
    std::string path, name;
    int bus = 0;
    ASSERT_EQ(FindFirstAdapterKey(s, DeviceIdList, "KIV", path, name, bus), 1);
    ASSERT_EQ(FindNextAdapterKey(s, DeviceIdList, "KIV", path, name, bus), 1);
    EXPECT_EQ(path, b);
    EXPECT_EQ(FindNextAdapterKey(s, DeviceIdList, "KIV", path, name, bus), 0);
    EXPECT_EQ(bus, BUS_NONE);
}

TEST_F(Locator, EnumAdapterKeysCountsUntilTheCallbackSaysStop) {
    installAdapter(adapter(usbId(), "1", "0000"));
    installAdapter(adapter(usbId(), "2", "0001"));
    int calls = 0;
    // The callback returns 1 for the first adapter and 0 for the second. It has then run twice,
    // but the count is 1, as the adapter that stopped the walk is not included.
    EXPECT_EQ(EnumAdapterKeys([&](auto&, auto&, int) { return ++calls < 2 ? 1 : 0; }, DeviceIdList,
                              "KIV"),
              1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(EnumAdapterKeys([](auto&, auto&, int) { return 1; }, DeviceIds{}, "KIV"), 0);
}

TEST_F(Locator, AnInstanceWhoseDriverKeyPathWouldOverrunIsSkipped) {
    // With this index the driver key path comes to 198 characters, against 82 for the ordinary one
    // below. The long one is passed over, not cut short, and the walk goes on to the next
    // instance.
    InstalledAdapter a = adapter(usbId(), "1", std::string(120, '9'));
    installAdapter(a);
    const std::string fits = installAdapter(adapter(usbId(), "2", "0001"));
    EXPECT_EQ(walk(), (std::vector<Found>{{fits, "RQ630 Wireless LAN", BUS_USB}}));
}

TEST_F(Locator, Nt4WalkReportsTheInstalledServiceNumbers) {
    setEdition(Edition::NT4);
    const std::string one = installNt4Service(1);
    // Number 2 is left out on purpose: a gap must not end the walk. The bus kind comes from the
    // BusType value that the second argument sets.
    const std::string three = installNt4Service(3, true);
    EXPECT_EQ(walk(), (std::vector<Found>{{one, "Tarnet RQ480 1", BUS_PC_CARD},
                                          {three, "Tarnet RQ480 3", BUS_PCI}}));
    EXPECT_EQ(three, "System\\CurrentControlSet\\Services\\QLKIV523\\Parameters");
}

TEST_F(Locator, APcCardIsFoundAtInstanceZeroOn9xAndInstanceOneOn2000AndXp) {
    const struct {
        Edition edition;
        const char* instance;
        int found;
    } cases[] = {
        {Edition::Win98, "0", 1}, {Edition::Win98, "1", 0},   {Edition::WinXP, "1", 1},
        {Edition::WinXP, "0", 0}, {Edition::Win2000, "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(editionName(c.edition)) + " instance " + c.instance);
        ScopedAccessState fresh;
        setEdition(c.edition);
        const std::string key = installAdapter(adapter(DeviceIdList[2], c.instance, "0007"));
        EXPECT_EQ(FindDriverKey(DeviceIdList[2]), c.found);
        // A failed lookup leaves the path empty, so no key from an earlier search can be mistaken
        // for a result.
        EXPECT_EQ(driverKeyPath(), c.found ? key : "");
        EXPECT_EQ(FindInstalledAdapter(DeviceIdList), c.found);
        // The NT family keeps its instances below System and the others below Enum, so both trees
        // go before the next case.
        DeleteRegKeyTree(HKEY_LOCAL_MACHINE, "System");
        DeleteRegKeyTree(HKEY_LOCAL_MACHINE, "Enum");
    }
}

TEST_F(Locator, FindInstalledAdapterNeedsAVendorDescriptionAndEmptiesThePathOtherwise) {
    InstalledAdapter bare = adapter(usbId(), "1", "0000");
    bare.vendorDescription = false;
    installAdapter(bare);
    // The key lookup alone is content with the Driver value; only the checks that follow ask for a
    // vendor description.
    EXPECT_EQ(FindDriverKey(usbId()), 1);
    EXPECT_EQ(IsAdapterInstalled("", usbId()), 0);
    EXPECT_EQ(FindInstalledAdapter(DeviceIdList), 0);
    EXPECT_EQ(driverKeyPath(), "");

    // Completes the same key that installAdapter() wrote, so the missing value is the only
    // difference between the two searches.
    reg::writeString(
        HKEY_LOCAL_MACHINE,
        std::string("System\\CurrentControlSet\\Control\\Class\\") + kNetClassGuid + "\\0000",
        "VendorDescription", "Tarnet");
    EXPECT_EQ(FindInstalledAdapter(DeviceIdList), 1);
    EXPECT_EQ(driverKeyPath(), std::string("System\\CurrentControlSet\\Control\\Class\\") +
                                   kNetClassGuid + "\\0000");
}

TEST_F(Locator, Nt4InstalledAdapterIsTheFirstServiceWithAVendorDescription) {
    setEdition(Edition::NT4);
    // Succeeds with no service installed and names service 1 regardless, so a result of 1 here
    // does not mean that an adapter exists.
    EXPECT_EQ(FindDriverKey(usbId()), 1);  // NT 4 has no way to tell
    EXPECT_EQ(driverKeyPath(), "System\\CurrentControlSet\\Services\\QLKIV521\\Parameters");
    EXPECT_EQ(FindInstalledAdapter(DeviceIdList), 0);
    EXPECT_EQ(driverKeyPath(), "");
    // Services 1 and 2 have no keys, so the search has to go on past them to the third.
    const std::string three = installNt4Service(3);
    EXPECT_EQ(FindInstalledAdapter(DeviceIdList), 1);
    EXPECT_EQ(driverKeyPath(), three);
}

TEST_F(Locator, UnknownSystemFindsNothing) {
    // The adapter's keys are written all the same, so it is the reported platform, neither the 9x
    // line nor NT, that makes the walk and the lookup come back empty.
    ScopedVersionAnswer other({VER_PLATFORM_WIN32s, 3, 11, 0, ""});
    installAdapter(adapterOf(usbId()));
    EXPECT_TRUE(walk().empty());
    EXPECT_EQ(FindDriverKey(usbId()), 0);
    EXPECT_EQ(driverKeyPath(), "");
}

}  // namespace
}  // namespace accesstest
