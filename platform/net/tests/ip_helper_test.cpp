/*
 * Checks the IP helper calls on a machine with three adapters, indexes 2, 3 and 4: the bytes they
 * write, the lease changes and their errors, scripted results with the log, and which editions
 * have the library. The fixture puts a table the tests can edit in place of the link probe, so the
 * state of a link is an input. Results are read back at byte offsets, so a field that moved fails
 * its test. The module test does without the fixture and makes a machine for each case.
 */
#include <fstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "platform/net/iphlpapi.h"
#include "platform/net/tests/net_fixture.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/modules.h"

namespace net::testing {
namespace {

namespace ai = adapter_info;

class IpHelper : public NetFixture {
  public:
    void SetUp() override {
        NetFixture::SetUp();
        // Scripted results and logged calls outlive a test, so they are cleared on the way in as
        // well as on the way out.
        clearIpHelperCalls();
        setLinkProbe([this](const Interface& i) { return links_[i.index]; });
        // The first flag is whether the link is started, the second whether it is connected; each
        // adapter begins with both, so a test changes just the link it is about.
        for (uint32_t index : {2u, 3u, 4u}) links_[index] = {true, true};
    }
    void TearDown() override {
        // The probe holds a pointer to this fixture, so it has to go before the fixture does.
        setLinkProbe(nullptr);
        clearIpHelperCalls();
        NetFixture::TearDown();
    }
    // An index map with the index in its first four bytes and zeros for the name, which is enough
    // for release and renew: they find the adapter by its index.
    static std::vector<BYTE> indexMap(uint32_t index) {
        std::vector<BYTE> map(kIndexMapSize, 0);
        bytes::Writer(map).u32(index);
        return map;
    }
    // Reads a fixed-width text field up to its null, or the whole width when it has none.
    static std::string text(const std::vector<BYTE>& b, size_t at, size_t width) {
        std::string t(reinterpret_cast<const char*>(b.data() + at), width);
        return t.substr(0, t.find('\0'));
    }
    static uint32_t word(const std::vector<BYTE>& b, size_t at) {
        bytes::Reader r(b);
        r.seek(at);
        return r.u32();
    }
    std::map<uint32_t, LinkState> links_;
};

TEST_F(IpHelper, AdapterRecordsAreThe640ByteLayoutChainedByOffsets) {
    ULONG size = 0;
    // A null buffer of size 0 asks for the size needed: the call fails, but leaves three records'
    // worth in size.
    EXPECT_EQ(GetAdaptersInfo(nullptr, &size), DWORD(win32::ERROR_BUFFER_OVERFLOW));
    ASSERT_EQ(size, 3 * kAdapterInfoSize);
    // More room than the records need, filled with 0xEE, so a write past the last record would
    // show.
    std::vector<BYTE> b(3200, 0xEE);
    size = 3200;
    ASSERT_EQ(GetAdaptersInfo(b.data(), &size), 0u);
    const std::string net = dotted(machineSubnet()).substr(0, dotted(machineSubnet()).size() - 1);
    struct Row {
        uint32_t index;
        const char* name;
        const char* description;
        uint8_t macLast;
        const char* address;
    };
    const Row rows[] = {
        {2, "{11111111-2222-4333-8444-555555555555}", "wireless adapter", 3, "100"},
        {3, "{66666666-7777-4888-9999-AAAAAAAAAAAA}", "wireless adapter", 4, "101"},
        {4, "{0A0A0A0A-0B0B-4C0C-8D0D-0E0E0E0E0E0E}", "wired", 0x50, "50"},
    };
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const size_t at = k * kAdapterInfoSize;
        const Row& r = rows[k];
        // Next is an offset from the start of the buffer, not a pointer: one record size, then
        // two, then 0 to end the chain.
        EXPECT_EQ(word(b, at + ai::Next), k < 2 ? (k + 1) * kAdapterInfoSize : 0);
        EXPECT_EQ(word(b, at + ai::ComboIndex), r.index);
        EXPECT_EQ(text(b, at + ai::AdapterName, 260), r.name);
        EXPECT_EQ(text(b, at + ai::Description, 132), r.description);
        EXPECT_EQ(word(b, at + ai::AddressLength), 6u);
        EXPECT_EQ(b[at + ai::Address + 5], r.macLast);
        EXPECT_EQ(word(b, at + ai::Index), r.index);
        EXPECT_EQ(word(b, at + ai::Type), MIB_IF_TYPE_ETHERNET);
        EXPECT_EQ(word(b, at + ai::DhcpEnabled), 1u);
        EXPECT_EQ(word(b, at + ai::CurrentIpAddress), 0u);
        EXPECT_EQ(text(b, at + ai::IpAddressList + addr_string::IpAddress, 16), net + r.address);
        EXPECT_EQ(text(b, at + ai::IpAddressList + addr_string::IpMask, 16), "255.255.255.0");
        EXPECT_EQ(word(b, at + ai::IpAddressList + addr_string::Next), 0u);
        EXPECT_EQ(text(b, at + ai::GatewayList + addr_string::IpAddress, 16), net + "1");
        EXPECT_EQ(text(b, at + ai::DhcpServer + addr_string::IpAddress, 16), net + "1");
        EXPECT_EQ(word(b, at + ai::LeaseObtained), 1000000u);
        EXPECT_EQ(word(b, at + ai::LeaseExpires), 1000000u + kLeaseSeconds);
    }
    EXPECT_EQ(b[3 * kAdapterInfoSize], 0xEE);  // nothing written past the records
    EXPECT_EQ(GetAdaptersInfo(b.data(), nullptr), DWORD(win32::ERROR_INVALID_PARAMETER));
}

TEST_F(IpHelper, InterfaceMapsCarryTheWideDeviceName) {
    ULONG size = 4;
    std::vector<BYTE> b(4, 0);
    // Four bytes hold the count alone, so the call fails and answers the size with the three maps
    // after it.
    EXPECT_EQ(GetInterfaceInfo(b.data(), &size), DWORD(win32::ERROR_INSUFFICIENT_BUFFER));
    ASSERT_EQ(size, 4 + 3 * kIndexMapSize);
    b.assign(3904, 0);
    size = 3904;
    ASSERT_EQ(GetInterfaceInfo(b.data(), &size), 0u);
    EXPECT_EQ(word(b, 0), 3u);
    EXPECT_EQ(word(b, 4), 2u);
    const std::string wanted = "\\DEVICE\\TCPIP_{11111111-2222-4333-8444-555555555555}";
    std::string got;
    // The first map's name starts at byte 8, after the count and the index. Each character is two
    // bytes, low one first, so for this plain text the high byte has to be 0; a zero pair ends the
    // name.
    for (size_t c = 0; c < kIndexMapNameUnits && (b[8 + 2 * c] || b[9 + 2 * c]); ++c) {
        EXPECT_EQ(b[9 + 2 * c], 0);
        got += char(b[8 + 2 * c]);
    }
    EXPECT_EQ(got, wanted);
    EXPECT_EQ(word(b, 4 + kIndexMapSize), 3u);
    EXPECT_EQ(word(b, 4 + 2 * kIndexMapSize), 4u);
}

TEST_F(IpHelper, NoAdaptersIsNoData) {
    // The adapters come from this registry table, so deleting it leaves none. The buffer is large
    // enough that its size cannot be the reason for the error.
    win32::reg::deleteTree(win32::HKEY_LOCAL_MACHINE, kAdapterTable);
    ULONG size = 3200;
    std::vector<BYTE> b(3200);
    EXPECT_EQ(GetAdaptersInfo(b.data(), &size), DWORD(win32::ERROR_NO_DATA));
    EXPECT_EQ(GetInterfaceInfo(b.data(), &size), DWORD(win32::ERROR_NO_DATA));
}

TEST_F(IpHelper, ReleaseAndRenewChangeTheLeaseOrSayWhyNot) {
    // Adapter 4 keeps the rest of its lease and loses only DHCP, so the refusal in its case below
    // comes from that flag.
    Lease wiredNoDhcp = interfaceByIndex(4)->lease;
    wiredNoDhcp.dhcp = false;
    writeLease("{0A0A0A0A-0B0B-4C0C-8D0D-0E0E0E0E0E0E}", wiredNoDhcp);
    struct Case {
        const char* what;
        uint32_t index;
        LinkState link;
        bool renew;
        DWORD result;
        sched::Nanos waited;
    };
    // The order matters: the second case renews the lease that the first one released. The one
    // case that takes time is a renew on a started but unconnected link, which waits two seconds
    // before it gives up.
    const Case cases[] = {
        {"release", 2, {true, true}, false, 0, 0},
        {"renew", 2, {true, true}, true, 0, 0},
        {"unknown index", 9, {true, true}, true, DWORD(win32::ERROR_INVALID_PARAMETER), 0},
        {"no DHCP", 4, {true, true}, true, DWORD(win32::ERROR_NOT_SUPPORTED), 0},
        {"release not started", 3, {false, false}, false, DWORD(win32::ERROR_FILE_NOT_FOUND), 0},
        {"renew not started", 3, {false, false}, true, DWORD(win32::ERROR_FILE_NOT_FOUND), 0},
        {"renew not connected",
         3,
         {true, false},
         true,
         DWORD(win32::ERROR_SEM_TIMEOUT),
         sched::seconds(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        links_[c.index] = c.link;
        const auto map = indexMap(c.index);
        // Run as a task of the scheduler, whose clock measures the wait.
        run([&] {
            const sched::Nanos start = sched_.now();
            EXPECT_EQ(c.renew ? IpRenewAddress(map.data()) : IpReleaseAddress(map.data()),
                      c.result);
            EXPECT_EQ(sched_.now() - start, c.waited);
        });
        if (c.result == 0) {
            const Lease l = interfaceByIndex(c.index)->lease;
            EXPECT_EQ(l.held(), c.renew);
            // The source address follows the leases: with adapter 2 released it falls to adapter
            // 3's, ending in 101, and after the renew it is adapter 2's again, ending in 100.
            EXPECT_EQ(sourceAddress().value_or(0), machineSubnet() | (c.renew ? 100 : 101));
        }
    }
}

TEST_F(IpHelper, ScriptedResultsComeFirstAndEveryCallIsLogged) {
    // Six scripted failures are used up one per call; the seventh call finds none left and does
    // the real release.
    ASSERT_TRUE(scriptIpHelper("IpReleaseAddress",
                               std::vector<DWORD>(6, DWORD(win32::ERROR_FILE_NOT_FOUND))));
    EXPECT_FALSE(scriptIpHelper("IpSomething", {1}));
    const auto map = indexMap(2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(IpReleaseAddress(map.data()), DWORD(win32::ERROR_FILE_NOT_FOUND));
    // A scripted result stands in for the work as well as the answer, so the lease is still held
    // after six calls.
    EXPECT_TRUE(interfaceByIndex(2)->lease.held());
    EXPECT_EQ(IpReleaseAddress(map.data()), 0u);
    const auto calls = ipHelperCalls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].call, "IpReleaseAddress");
    EXPECT_EQ(calls[0].index, 2u);
    std::ifstream log(machine_.dir() / "network.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_NE(lines[0].find("IpReleaseAddress index 2 scripted -> 2"), std::string::npos)
        << lines[0];
    // With no "scripted" between the index and the result, this line shows that the seventh call
    // was a real one.
    EXPECT_NE(lines[6].find("IpReleaseAddress index 2 -> 0"), std::string::npos) << lines[6];
}

TEST(IpHelperModule, ThereOnEveryEditionBut95AndWinsock2From98) {
    struct Case {
        win32::Edition edition;
        bool winsock2;
        bool ipHelper;
        bool ws2;
    };
    // Windows 95 comes twice: the winsock2 setting gives it WS2_32.DLL but still no iphlpapi.dll.
    // The later editions have both without the setting.
    const Case cases[] = {
        {win32::Edition::Win95, false, false, false}, {win32::Edition::Win95, true, false, true},
        {win32::Edition::Win98, false, true, true},   {win32::Edition::WinME, false, true, true},
        {win32::Edition::NT4, false, true, true},     {win32::Edition::WinXP, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(win32::editionName(c.edition)) +
                     (c.winsock2 ? " with winsock2" : ""));
        win32::testing::TempMachine m({c.edition});
        auto s = win32::MachineEnv::current().settings();
        s.winsock2 = c.winsock2;
        win32::MachineEnv::current().setSettings(s, false);
        const std::string system = win32::systemFolder(c.edition);
        win32::HMODULE ip = win32::LoadLibrary((system + "\\iphlpapi.dll").c_str());
        EXPECT_EQ(ip != nullptr, c.ipHelper);
        if (!ip) {
            EXPECT_EQ(win32::GetLastError(), DWORD(win32::ERROR_MOD_NOT_FOUND));
        } else {
            for (const char* name :
                 {"GetAdaptersInfo", "GetInterfaceInfo", "IpReleaseAddress", "IpRenewAddress"})
                EXPECT_NE(win32::GetProcAddress(ip, name), nullptr) << name;
            win32::FreeLibrary(ip);
        }
        win32::HMODULE ws2 = win32::LoadLibrary((system + "\\WS2_32.DLL").c_str());
        EXPECT_EQ(ws2 != nullptr, c.ws2);
        if (ws2) win32::FreeLibrary(ws2);
    }
}

}  // namespace
}  // namespace net::testing
