/*
 * Exercises DeviceControl in-process on three Windows editions, each with its own way to a driver:
 * an adapter's instance id on XP, a DOS name on NT 4 and a virtual device's file name on 98.
 * HostFixture joins a kernel, NDIS, a VxD environment and the device layer over them; the device
 * calls run inside its run(). A test opens a handle, sends queries through it and checks the
 * error, the byte count and the buffer. The miniport is found through a global pointer that the
 * fixture sets and clears, so two fixtures must not live at once.
 */
#include <cstring>

#include "machine/host/device_control.h"
#include "platform/tests/kernel_fixture.h"
#include "platform/tests/kernel_test_miniport.h"
#include "platform/win32/devices.h"
#include "platform/win32/errors.h"

using namespace kern;
using machine::DeviceControl;
using machine::IoResult;

namespace {

constexpr const char* kGuid = "{1C8E6A40-2D4B-4F0E-9A1B-0F5D2C3E4A51}";

// devices is handed pointers to ndis and vxd, so it is declared after them and destroyed before
// them.
struct HostFixture : kerntest::KernelFixture {
    kerntest::TestMiniport mp;
    Ndis ndis{kernel};
    VxdEnvironment vxd;
    DeviceControl devices{kernel, &ndis, &vxd};
    NdisAdapter* adapter = nullptr;

    explicit HostFixture(win32::Edition e) : KernelFixture(e) {
        kerntest::gMiniport = &mp;
        auto config = std::make_shared<MapConfigSource>();
        config->setDword("Environment", 1);
        // Win95 and NT4 get no driver here and adapter stays null. The NT 4 test has to change the
        // allowed version before it loads one itself.
        if (e != win32::Edition::Win95 && e != win32::Edition::NT4)
            run([&] {
                ndis.loadDriver(kerntest::TestDriverEntry, "QLTEST");
                adapter = ndis.startAdapter(*ndis.driver(),
                                            {"a", config, nullptr, {NdisMedium802_3}, kGuid});
            });
    }
    ~HostFixture() { kerntest::gMiniport = nullptr; }
};

// Lowest byte first: 0x0D010101 becomes 01 01 01 0D.
std::vector<uint8_t> oidBytes(uint32_t oid) {
    return {uint8_t(oid), uint8_t(oid >> 8), uint8_t(oid >> 16), uint8_t(oid >> 24)};
}

TEST(HostDeviceControl, NdisQueryOnTheAdapterNamedByItsInstanceId) {
    HostFixture f(win32::Edition::WinXP);
    f.run([&] {
        uint32_t h = 0;
        EXPECT_EQ(f.devices.open("{00000000-0000-0000-0000-000000000000}", &h).error,
                  uint32_t(win32::ERROR_FILE_NOT_FOUND));
        // The whole device path names the same device.
        ASSERT_TRUE(f.devices.open(std::string("\\\\.\\") + kGuid, &h).ok);
        EXPECT_TRUE(f.devices.close(h).ok);
        ASSERT_TRUE(f.devices.open(kGuid, &h).ok);
        std::vector<uint8_t> out(8204, 0xAA);
        IoResult r = f.devices.ioctl(h, machine::IOCTL_NDIS_QUERY_GLOBAL_STATS,
                                     oidBytes(kerntest::OID_TEST_PENDING), out);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.bytesReturned, 4u);
        EXPECT_EQ(std::memcmp(out.data(), "DONE", 4), 0);
        EXPECT_EQ(out[4], 0xAA);  // the rest untouched, the same bytes
        // A refusal by the miniport fails the call.
        r = f.devices.ioctl(h, machine::IOCTL_NDIS_QUERY_GLOBAL_STATS, oidBytes(0x0D010101), out);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.bytesReturned, 0u);
        // Without input there is no OID to ask for, and the call fails before the miniport: the
        // list of calls below holds two queries, not three.
        r = f.devices.ioctl(h, machine::IOCTL_NDIS_QUERY_GLOBAL_STATS, {}, out);
        EXPECT_EQ(r.error, uint32_t(win32::ERROR_INVALID_PARAMETER));
        EXPECT_TRUE(f.devices.close(h).ok);
        // The input is empty here too, yet the error is the handle's, so the handle is checked
        // before the input.
        EXPECT_EQ(f.devices.ioctl(h, machine::IOCTL_NDIS_QUERY_GLOBAL_STATS, {}, out).error,
                  uint32_t(win32::ERROR_INVALID_HANDLE));
    });
    EXPECT_EQ(f.mp.calls, (std::vector<std::string>{"initialize", "query", "query"}));
}

TEST(HostDeviceControl, Nt4ReachesATestMiniportThroughADosDeviceName) {
    HostFixture f(win32::Edition::NT4);
    // No deliverable driver runs on NT 4: a test miniport stands under the kernel name.
    f.ndis.allowVersion(5, 0);
    // Set before loadDriver, because the driver's entry runs inside that call.
    f.mp.try51 = false;
    auto config = std::make_shared<MapConfigSource>();
    config->setDword("Environment", 1);
    f.run([&] {
        ASSERT_EQ(f.ndis.loadDriver(kerntest::TestDriverEntry, "QLKIV521"), STATUS_SUCCESS);
        f.adapter =
            f.ndis.startAdapter(*f.ndis.driver(), {"a", config, nullptr, {NdisMedium802_3}, ""});
    });
    // This gives the adapter a kernel name only. The lookups below still fail until a DOS name is
    // defined to lead to it.
    f.devices.registerKernelDevice("\\Device\\QLKIV521", f.adapter);
    f.run([&] {
        uint32_t h = 0;
        std::vector<std::string> targets;
        EXPECT_EQ(f.devices.queryDosDevice("QLKIV521", targets), win32::ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(f.devices.open("QLKIV521", &h).error, uint32_t(win32::ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(
            f.devices.defineDosDevice(win32::DDD_RAW_TARGET_PATH, "QLKIV521", "\\Device\\QLKIV521"),
            0);
        // Found in lower case as well: DOS names are compared without regard to case.
        EXPECT_EQ(f.devices.queryDosDevice("qlkiv521", targets), 0);
        EXPECT_EQ(targets, std::vector<std::string>{"\\Device\\QLKIV521"});
        ASSERT_TRUE(f.devices.open("QLKIV521", &h).ok);
        std::vector<uint8_t> out(8204, 0);
        IoResult r = f.devices.ioctl(h, machine::IOCTL_NDIS_QUERY_GLOBAL_STATS,
                                     oidBytes(kerntest::OID_TEST_PENDING), out);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.bytesReturned, 4u);
        r = f.devices.ioctl(h, machine::IOCTL_NDIS_QUERY_GLOBAL_STATS, oidBytes(0x0D010101), out);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(f.devices.close(h).ok);
        EXPECT_EQ(f.devices.defineDosDevice(
                      win32::DDD_REMOVE_DEFINITION | win32::DDD_EXACT_MATCH_ON_REMOVE, "QLKIV521",
                      "\\Device\\QLKIV521"),
                  0);
        EXPECT_EQ(f.devices.open("QLKIV521", &h).error, uint32_t(win32::ERROR_FILE_NOT_FOUND));
    });
}

// A relay-like virtual device that answers the request through a registered function.
struct Relay {
    // Static because control is a plain function with no context of its own. The value outlives a
    // test, so the test sets it first.
    static inline bool registered = false;
    static void control(VxdRegs& r) {
        if (r.eax != W32_DEVICEIOCONTROL) return;
        auto* p = reinterpret_cast<DIOCPARAMETERS*>(r.esi);
        if (p->dwIoControlCode == DIOC_OPEN || p->dwIoControlCode == DIOC_CLOSEHANDLE) {
            // Zero accepts the open. The relay does so even while unregistered, so the refusal
            // shows at the first request rather than at the open.
            r.eax = 0;
            return;
        }
        if (!registered) {
            // The code left in eax comes out as the call's error, 100 in the test below.
            r.eax = 100;
            r.carry = true;
            return;
        }
        std::memcpy(p->lpvOutBuffer, "RLY", 3);
        *p->lpcbBytesReturned = 3;
        r.eax = 0;
    }
};

TEST(HostDeviceControl, Win98OpensTheVirtualDeviceByFileName) {
    HostFixture f(win32::Edition::Win98);
    VxD_Desc_Block ddb;
    ddb.DDB_Req_Device_Number = 0x4132;
    ddb.DDB_Control_Proc = Relay::control;
    f.vxd.registerFile("QUKIV51.VXD", &ddb);
    Relay::registered = false;
    f.run([&] {
        uint32_t h = 0;
        EXPECT_EQ(f.devices.open("QUKIV48.VXD", &h).error, uint32_t(win32::ERROR_FILE_NOT_FOUND));
        ASSERT_TRUE(f.devices.open("QUKIV51.VXD", &h).ok);
        std::vector<uint8_t> out(8204, 0);
        IoResult r =
            f.devices.ioctl(h, machine::IOCTL_NDIS_QUERY_GLOBAL_STATS, oidBytes(0xFF020401), out);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, 100u);
        // Flipped while the handle is open: the same handle that was refused now gets its three
        // bytes.
        Relay::registered = true;
        r = f.devices.ioctl(h, machine::IOCTL_NDIS_QUERY_GLOBAL_STATS, oidBytes(0xFF020401), out);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.bytesReturned, 3u);
        EXPECT_TRUE(f.devices.close(h).ok);
    });
}

}  // namespace
