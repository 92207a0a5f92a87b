// The driver's link to the relay: when it is wanted, and giving up when the
// relay is missing or of another version.
#include "driver/relay_link/relay_link.h"

#include <gtest/gtest.h>

#include <cstring>

#include "relay/tests/relay_machine.h"
#include "relay/tests/relay_test_driver.h"

using namespace kern;
using namespace relaytest;

namespace {

TEST(RelayLink, WantedForLoadVxDOneBelowTheNtFamily) {
    struct Case {
        uint32_t loadVxD;
        uint32_t osLevel;
        bool wanted;
    };
    const Case cases[] = {
        {1, kOsLevel98, true},  {1, kOsLevelMe, true}, {0, kOsLevel98, false},
        {2, kOsLevel98, false}, {1, 0x31, false},      {1, kOsLevelXp, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relayLinkWanted(c.loadVxD, c.osLevel), c.wanted) << c.loadVxD << " " << c.osLevel;
}

// A device under the relay's file name that answers another version.
int oldRelayRegistrations = 0;
void oldVersion(VxdRegs& r) {
    r.eax = 0x10000;
}
void oldRegister(VxdRegs&) {
    ++oldRelayRegistrations;
}
const VxdService kOldServices[] = {oldVersion, oldRegister};

TEST(RelayLink, GivesUpWithoutTheRelayOrWithAnotherVersion) {
    {
        RelayMachine m(win32::Edition::Win98, {});  // a system folder without the relay
        TestRelayAdapter adapter({});
        m.run([&] { adapter.enable(); });
        EXPECT_FALSE(adapter.relayRegistered());
    }
    VxD_Desc_Block old;
    old.DDB_Req_Device_Number = kRelayDeviceId;
    std::memcpy(old.DDB_Name, "QUKIV51 ", 8);
    old.DDB_Service_Table_Ptr = kOldServices;
    old.DDB_Service_Table_Size = 2;
    RelayMachine m;
    m.vxd.registerFile(kRelayFileName, &old);
    TestRelayAdapter adapter({});
    m.run([&] { adapter.enable(); });
    EXPECT_FALSE(adapter.relayRegistered());
    EXPECT_EQ(oldRelayRegistrations, 0);
}

}  // namespace
