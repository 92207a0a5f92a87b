// The relay as the loader and the driver see it: its descriptor block, its
// services, its real-mode initialization and its device-control message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adapter/shared/uil_codes.h"
#include "relay/relay_interface.h"
#include "relay/tests/relay_machine.h"
#include "relay/tests/relay_tool.h"

using namespace kern;
using relaytest::RelayMachine;

namespace {

// A driver's query function that records what it was called with.
struct Recorder {
    NDIS_STATUS answer = NDIS_STATUS_SUCCESS;
    // The count reported as written, whatever the buffer's length, so a test can make the driver
    // claim too much.
    ULONG claimWritten = 14;
    int calls = 0;
    NDIS_OID oid = 0;
    PVOID buffer = nullptr;
    ULONG length = 0;
    bool neededGiven = false;

    // Being static, this converts to a plain RelayQueryFunction. The recorder itself travels as
    // the registration's context, so it must outlive any call made through that registration.
    static NDIS_STATUS query(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length,
                             ULONG* written, ULONG* needed) {
        auto* r = static_cast<Recorder*>(context);
        ++r->calls;
        r->oid = oid;
        r->buffer = buffer;
        r->length = length;
        r->neededGiven = needed != nullptr;
        *written = r->claimWritten;
        // The relay takes this number but passes it to no one; a bytes-returned count of 0xFFFF
        // would mean that the two counts were mixed up.
        if (needed) *needed = 0xFFFF;
        return r->answer;
    }
};

// A failed load gives null after a non-fatal expectation, so a test that uses the block has to
// assert on the pointer first.
const VxD_Desc_Block* loadRelay(RelayMachine& m) {
    const VxdRegs r = VXDLDR_LoadDevice(kRelayFileName, VXDLDR_INIT_DEVICE);
    EXPECT_FALSE(r.carry) << "the relay module is not in " << relaytest::moduleFolder();
    return r.carry ? nullptr : reinterpret_cast<const VxD_Desc_Block*>(r.eax);
}

// The same registers carry the arguments in and the answer out: after the call, carry tells of
// failure and eax holds the result.
VxdRegs callService(uint16_t number, VxdReg eax = 0, VxdReg ebx = 0) {
    VxdRegs r;
    r.eax = eax;
    r.ebx = ebx;
    VxdCall(kRelayDeviceId, number, r);
    return r;
}

VxdRegs registerWith(RelayQueryFunction f, void* context) {
    return callService(kRelayRegisterService, reinterpret_cast<VxdReg>(f),
                       reinterpret_cast<VxdReg>(context));
}

// The expected values are written out as numbers instead of taken from relay_interface.h, so that
// changing a constant there makes this test fail.
TEST(RelayDevice, DescriptorBlockIsTheLoadersByFileName) {
    RelayMachine m;
    const VxD_Desc_Block* d = loadRelay(m);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DDB_Next, 0u);
    EXPECT_EQ(d->DDB_SDK_Version, 0x0400);
    EXPECT_EQ(d->DDB_Req_Device_Number, 0x4132);
    EXPECT_EQ(d->DDB_Dev_Major_Version, 1);
    EXPECT_EQ(d->DDB_Dev_Minor_Version, 0);
    EXPECT_EQ(d->DDB_Flags, 0);
    // The name field has no terminating zero, hence the explicit length of 8, which includes the
    // trailing space.
    EXPECT_EQ(std::string(d->DDB_Name, 8), "QUKIV51 ");
    EXPECT_EQ(d->DDB_Init_Order, 0x80000000u);
    EXPECT_NE(d->DDB_Control_Proc, nullptr);
    EXPECT_EQ(d->DDB_V86_API_Proc, nullptr);
    EXPECT_EQ(d->DDB_PM_API_Proc, nullptr);
    EXPECT_EQ(d->DDB_Service_Table_Size, 3u);
    EXPECT_EQ(d->DDB_Win32_Service_Table, nullptr);
    // Loaded once: a second load is the same device, the file name in any case.
    EXPECT_EQ(VXDLDR_LoadDevice("qukiv51.vxd", VXDLDR_INIT_DEVICE).eax,
              reinterpret_cast<VxdReg>(d));
}

TEST(RelayDevice, StaticLoadPrintsTheRealModeInitLine) {
    RelayMachine m;
    EXPECT_FALSE(m.vxd.load(kRelayFileName, false).carry);
    EXPECT_EQ(m.vxd.console(), "QUKIV51: Real Mode Init called\r\n");
}

TEST(RelayDevice, ServicesAnswerTheVersionAndTakeOnlyAFunction) {
    RelayMachine m;
    loadRelay(m);
    Recorder recorder;
    VxdRegs r = callService(kRelayGetVersionService);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.eax, 0x20000u);
    // The relay refuses the null function before it touches its state, so the valid registration
    // that follows starts from nothing registered.
    EXPECT_TRUE(registerWith(nullptr, &recorder).carry);
    r = registerWith(Recorder::query, &recorder);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.eax, 0x20000u);
    // The context matches the registered one and no call is in flight, so the deregistration has
    // nothing to wait for.
    EXPECT_FALSE(
        callService(kRelayDeregisterService, 0, reinterpret_cast<VxdReg>(&recorder)).carry);
    EXPECT_TRUE(callService(3).carry);  // no fourth service
    EXPECT_TRUE(m.faults.empty());
}

// The control procedure as the loader calls it, with the parameter block
// a tool's DeviceIoControl becomes.
struct DirectCall {
    // The defaults make a well-formed request. Cases override the fields by position: {0x170001}
    // changes only the code, while an explicit {} in second place means an empty input, not the
    // default one. Reordering the fields would change what the cases mean.
    uint32_t code = kUilDeviceControlCode;
    std::vector<uint8_t> input = relaytest::oidInput();
    uint32_t outputBytes = kUilRequestBytes;
    bool bytesReturnedPointer = true;
};

struct DirectResult {
    bool carry;
    VxdReg eax;
    // Keeps its 0xDEAD start value when the call passed no bytes-returned pointer.
    uint32_t bytesReturned;
    void* output;
};

// The caller owns the output vector, so the output pointer in the result stays valid for
// comparison until that vector is next changed.
DirectResult controlDirect(const VxD_Desc_Block* d, const DirectCall& c,
                           std::vector<uint8_t>& output) {
    output.assign(c.outputBytes, 0);
    // A start value that is neither 0 nor a plausible count shows whether the relay wrote the
    // count at all.
    uint32_t returned = 0xDEAD;
    DIOCPARAMETERS p;
    p.dwIoControlCode = c.code;
    // An empty input becomes a null pointer with length 0, which the relay treats as too short to
    // hold an identifier.
    p.lpvInBuffer = c.input.empty() ? nullptr : c.input.data();
    p.cbInBuffer = uint32_t(c.input.size());
    p.lpvOutBuffer = output.empty() ? nullptr : output.data();
    p.cbOutBuffer = c.outputBytes;
    p.lpcbBytesReturned = c.bytesReturnedPointer ? &returned : nullptr;
    VxdRegs r;
    // The control procedure takes the message in eax and the parameter block's address in esi,
    // then overwrites eax with the result, so eax must be set anew for each call.
    r.eax = W32_DEVICEIOCONTROL;
    r.esi = reinterpret_cast<VxdReg>(&p);
    d->DDB_Control_Proc(r);
    return {r.carry, r.eax, returned, p.lpvOutBuffer};
}

TEST(RelayDevice, RequestReachesTheDriverWithTheCallersBufferAndItsCount) {
    RelayMachine m;
    const VxD_Desc_Block* d = loadRelay(m);
    ASSERT_NE(d, nullptr);
    Recorder recorder;
    registerWith(Recorder::query, &recorder);
    std::vector<uint8_t> out;
    DirectResult r = controlDirect(d, {}, out);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.bytesReturned, 14u);
    EXPECT_EQ(recorder.oid, OID_UIL_REQUEST);
    // Equal pointers show that the driver writes straight into the caller's buffer, with no copy
    // in between.
    EXPECT_EQ(recorder.buffer, r.output);
    EXPECT_EQ(recorder.length, kUilRequestBytes);
    EXPECT_TRUE(recorder.neededGiven);

    // A driver that claims more than the buffer holds is held to the buffer.
    recorder.claimWritten = 9000;
    // The relay returns the smaller of the claimed 9000 and the buffer's size.
    EXPECT_EQ(controlDirect(d, {}, out).bytesReturned, kUilRequestBytes);
    // Without a bytes-returned pointer the call still goes through.
    DirectCall noPointer;
    noPointer.bytesReturnedPointer = false;
    EXPECT_FALSE(controlDirect(d, noPointer, out).carry);
    // The plain request, the one with the excessive claim and the one without a pointer each
    // reached the driver once.
    EXPECT_EQ(recorder.calls, 3);

    // Other messages are answered carry clear.
    for (uint32_t message : {Init_Complete, Sys_Dynamic_Device_Exit}) {
        VxdRegs other;
        other.eax = message;
        // Carry starts out set, so the check passes only if the control procedure clears it.
        other.carry = true;
        d->DDB_Control_Proc(other);
        EXPECT_FALSE(other.carry) << message;
    }
}

TEST(RelayDevice, RequestsThatFailAndTheirCodes) {
    struct Case {
        const char* what;
        bool registered;
        DirectCall call;
        NDIS_STATUS driverAnswer;
        bool carry;
        uint32_t eax;
        // Tells a refusal by the relay itself, where the driver is not called, from one that the
        // driver answered.
        bool reachesDriver;
    };
    // Two bytes cannot hold the 32-bit object identifier that the relay reads first.
    const std::vector<uint8_t> shortInput = {0x01, 0x04};
    // The relay looks for a registration before it examines the request, so code 0x170001 gives
    // kRelayNotRegistered without one and kRelayBadRequest with one. Open and close succeed either
    // way and never reach the driver. The outputs of 11 and 12 bytes lie on either side of the
    // smallest buffer accepted, the request's head.
    const Case cases[] = {
        {"open without a registration", false, {DIOC_OPEN, {}, 0}, 0, false, 0, false},
        {"close without a registration", false, {DIOC_CLOSEHANDLE, {}, 0}, 0, false, 0, false},
        {"request without a registration", false, {}, 0, true, kRelayNotRegistered, false},
        {"another code without a registration",
         false,
         {0x170001},
         0,
         true,
         kRelayNotRegistered,
         false},
        {"open with a registration", true, {DIOC_OPEN, {}, 0}, 0, false, 0, false},
        {"code 0x170001", true, {0x170001}, 0, true, kRelayBadRequest, false},
        {"input of two bytes",
         true,
         {kUilDeviceControlCode, shortInput},
         0,
         true,
         kRelayBadRequest,
         false},
        {"no input", true, {kUilDeviceControlCode, {}}, 0, true, kRelayBadRequest, false},
        {"another object identifier",
         true,
         {kUilDeviceControlCode, relaytest::oidInput(0x00010101)},
         0,
         true,
         kRelayBadRequest,
         false},
        {"output of 11 bytes",
         true,
         {kUilDeviceControlCode, relaytest::oidInput(), 11},
         0,
         true,
         kRelayBadRequest,
         false},
        {"output of 12 bytes",
         true,
         {kUilDeviceControlCode, relaytest::oidInput(), 12},
         0,
         false,
         0,
         true},
        {"driver refuses the length",
         true,
         {},
         NDIS_STATUS_INVALID_LENGTH,
         true,
         kRelayRefusedLength,
         true},
        {"driver refuses after removal",
         true,
         {},
         NDIS_STATUS_NOT_ACCEPTED,
         true,
         kRelayRefused,
         true},
    };
    for (const Case& c : cases) {
        // Each case has its own machine and recorder, so the count of driver calls starts at 0.
        RelayMachine m;
        const VxD_Desc_Block* d = loadRelay(m);
        ASSERT_NE(d, nullptr);
        Recorder recorder;
        recorder.answer = c.driverAnswer;
        // The recorder is the context here too; in the cases without a registration it must stay
        // uncalled.
        if (c.registered) registerWith(Recorder::query, &recorder);
        std::vector<uint8_t> out;
        const DirectResult r = controlDirect(d, c.call, out);
        EXPECT_EQ(r.carry, c.carry) << c.what;
        EXPECT_EQ(r.eax, c.eax) << c.what;
        EXPECT_EQ(recorder.calls, c.reachesDriver ? 1 : 0) << c.what;
        if (c.carry) {
            // A failed call still stores its count: the relay replaces the 0xDEAD start value with
            // 0.
            EXPECT_EQ(r.bytesReturned, 0u) << c.what;
        }
    }
}

}  // namespace
