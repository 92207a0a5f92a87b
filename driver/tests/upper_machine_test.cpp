// The driver in the machine as tarnet-machine start runs it: the edition's
// module entered by the host, the installed adapters started with their
// driver keys, the card's firmware downloaded, the port enabled and the card
// joined to the scenario's network; stop halts it all.
#include <gtest/gtest.h>

#include "machine/host/test_machine.h"

namespace {

struct EditionCase {
    win32::Edition edition;
    const char* driverLine;
};

TEST(MachineStart, BringsEveryInstalledAdapterUpAndStopHaltsIt) {
    const EditionCase cases[] = {
        {win32::Edition::WinXP, "driver QLKIV51B.SYS: registered as NDIS 5.1"},
        {win32::Edition::Win2000, "driver QLKIV51B.SYS: registered as NDIS 5.0"},
        {win32::Edition::Win98, "driver QLKIV51.SYS: registered as NDIS 5.0"},
        {win32::Edition::WinME, "driver QLKIV51.SYS: registered as NDIS 5.0"},
    };
    for (const EditionCase& c : cases) {
        SCOPED_TRACE(c.driverLine);
        machine::TestMachineOptions options;
        options.edition = c.edition;
        options.adapters = 2;
        machine::TestMachine m(options);
        const machine::HostReport started = m.start();
        ASSERT_TRUE(started.ok) << started.text();
        EXPECT_EQ(started.lines.at(0), c.driverLine);
        m.runFor(sched::seconds(3));
        for (int n = 1; n <= 2; ++n) {
            EXPECT_TRUE(m.ndisAdapter(n)->started());
            EXPECT_EQ(m.device(n).stats().downloads, 1u) << "the image once, as \"DLT\" 1 says";
            EXPECT_TRUE(m.device(n).mac().portEnabled(0));
            EXPECT_EQ(m.device(n).mac().portStatus(), 4) << "joined";
            EXPECT_EQ(m.device(n).violations().total(), 0u);
        }
        const bool relay = c.edition == win32::Edition::Win98 || c.edition == win32::Edition::WinME;
        EXPECT_EQ(m.host().vxd() && m.host().vxd()->loadedByFile("QUKIV51.VXD"), relay);
        const machine::HostReport stopped = m.stop();
        EXPECT_TRUE(stopped.ok) << stopped.text();
        EXPECT_EQ(m.host().kernel().poolInUse().allocations, 0u) << "nothing left running";
    }
}

}  // namespace
