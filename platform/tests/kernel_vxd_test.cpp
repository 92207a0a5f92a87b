/*
 * Tests loading a virtual device driver by file name, calling its services by device number, and
 * sending it device-control messages. A small relay device stands behind a descriptor block that
 * names its control procedure, service table and real-mode init. Calls carry their arguments and
 * results in a register structure, where a set carry flag means failure. The relay keeps its state
 * in static members shared by the tests, so a test first resets the ones it checks.
 */
#include <cstring>

#include "platform/kernel/vxd_env.h"
#include "platform/tests/kernel_fixture.h"
#include "platform/win32/errors.h"

using namespace kern;

namespace {

// A relay-like test device: version service, one registration, and the
// Win32 device-control message answered through the registered function.
struct TestRelay {
    // Static because the descriptor block holds plain function pointers, which get the registers
    // but no object.
    static inline int dynamicInits = 0;
    static inline VxdReg registered = 0;
    static inline std::vector<uint32_t> codes;
    static void control(VxdRegs& r) {
        if (r.eax == Sys_Dynamic_Device_Init) ++dynamicInits;
        // Other messages, dynamic init among them, are accepted by clearing carry.
        if (r.eax != W32_DEVICEIOCONTROL) {
            r.carry = false;
            return;
        }
        auto* p = reinterpret_cast<DIOCPARAMETERS*>(r.esi);
        // Recorded before any check, so refused requests show up in the list too.
        codes.push_back(p->dwIoControlCode);
        // Open and close succeed without a registration; a caller can hold the device open before
        // anything has registered.
        if (p->dwIoControlCode == DIOC_OPEN || p->dwIoControlCode == DIOC_CLOSEHANDLE) {
            r.eax = 0;
            r.carry = false;
            return;
        }
        if (!registered) {
            r.eax = 100;
            r.carry = true;
            return;
        }
        // Needs the one known code and room for the 4 reply bytes; otherwise the caller gets error
        // 50.
        if (p->dwIoControlCode != 0x170002 || p->cbOutBuffer < 4) {
            r.eax = 50;
            r.carry = true;
            return;
        }
        std::memcpy(p->lpvOutBuffer, "OK!!", 4);
        if (p->lpcbBytesReturned) *p->lpcbBytesReturned = 4;
        r.eax = 0;
        r.carry = false;
    }
    static void version(VxdRegs& r) { r.eax = 0x20000; }
    static void reg(VxdRegs& r) {
        // eax is the argument on entry and the result on return, so it has to be saved before it
        // is overwritten.
        registered = r.eax;
        r.eax = 0x20000;
    }
    static void realModeInit(VxdRegs& r) {
        VxdRealModePrint("QTEST: Real Mode Init called\r\n");
        r.eax = Device_Load_Ok;
    }
};

// The position is the service number: VxdCall(0x4132, 0) reaches version and VxdCall(0x4132, 1)
// reaches reg.
const VxdService kServices[] = {TestRelay::version, TestRelay::reg};

VxD_Desc_Block makeDdb() {
    VxD_Desc_Block d;
    d.DDB_SDK_Version = 0x0400;
    d.DDB_Req_Device_Number = 0x4132;
    // The name field is 8 bytes, padded with blanks; no terminator is copied.
    std::memcpy(d.DDB_Name, "QTEST   ", 8);
    d.DDB_Control_Proc = TestRelay::control;
    d.DDB_Service_Table_Ptr = kServices;
    d.DDB_Service_Table_Size = 2;
    d.DDB_Real_Mode_Init = TestRelay::realModeInit;
    return d;
}

TEST(VxdLoader, LoadsByFileNameOnceAndCallsServicesById) {
    TestRelay::dynamicInits = 0;
    // Declared before env so that it outlives it: the loader returns the address of this very
    // block.
    VxD_Desc_Block ddb = makeDdb();
    VxdEnvironment env;
    env.registerFile("QTEST.VXD", &ddb);
    EXPECT_TRUE(VXDLDR_LoadDevice("NOSUCH.VXD", VXDLDR_INIT_DEVICE).carry);
    VxdRegs r = VXDLDR_LoadDevice("qtest.vxd", VXDLDR_INIT_DEVICE);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.eax, reinterpret_cast<VxdReg>(&ddb));
    // Loading a second time, with the name in another case, must not send the init message again.
    VXDLDR_LoadDevice("QTEST.VXD", VXDLDR_INIT_DEVICE);
    EXPECT_EQ(TestRelay::dynamicInits, 1);
    VxdRegs v;
    VxdCall(0x4132, 0, v);
    EXPECT_FALSE(v.carry);
    EXPECT_EQ(v.eax, 0x20000u);
    VxdRegs missing;
    // The table has two entries, so service 7 is out of range and comes back with carry set.
    VxdCall(0x4132, 7, missing);
    EXPECT_TRUE(missing.carry);
    EXPECT_TRUE(env.console().empty());  // real-mode init is for static loads only
}

TEST(VxdLoader, StaticLoadCapturesWhatRealModeInitPrints) {
    VxD_Desc_Block ddb = makeDdb();
    VxdEnvironment env;
    env.registerFile("QTEST.VXD", &ddb);
    // false asks for a static load, the kind that runs real-mode init.
    EXPECT_FALSE(env.load("QTEST.VXD", false).carry);
    EXPECT_EQ(env.console(), "QTEST: Real Mode Init called\r\n");
}

TEST(VxdDeviceControl, OpenControlAndCloseReachTheControlProcedure) {
    TestRelay::registered = 0;
    TestRelay::codes.clear();
    VxD_Desc_Block ddb = makeDdb();
    VxdEnvironment env;
    env.registerFile("QTEST.VXD", &ddb);
    const VxD_Desc_Block* dev = nullptr;
    EXPECT_EQ(env.open("QU48.VXD", &dev), uint32_t(win32::ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(env.open("QTEST.VXD", &dev), 0u);  // opens without a registration
    uint32_t oid = 0xFF020401;
    uint8_t out[8] = {};
    auto res = env.control(dev, 0x170002, &oid, 4, out, sizeof out);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.error, 100u);
    VxdRegs r;
    r.eax = 0x1234;
    // Service 1 stores the nonzero eax as the registration, so the same request that failed with
    // 100 now succeeds.
    VxdCall(0x4132, 1, r);
    res = env.control(dev, 0x170002, &oid, 4, out, sizeof out);
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(res.bytesReturned, 4u);
    EXPECT_EQ(std::memcmp(out, "OK!!", 4), 0);
    res = env.control(dev, 0x170001, &oid, 4, out, sizeof out);
    EXPECT_EQ(res.error, 50u);
    env.close(dev);
    // The list runs open, 0x170002 twice, 0x170001, close.
    EXPECT_EQ(TestRelay::codes.front(), DIOC_OPEN);
    EXPECT_EQ(TestRelay::codes.back(), DIOC_CLOSEHANDLE);
}

}  // namespace
