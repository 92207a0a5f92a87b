// HOSTTEST.SYS: the host's test driver (host_test_driver.h), the fake
// miniport (adapter/tests/fake_miniport.h) with a probe answer of its own.
#include "machine/tests/host_test_driver.h"

#include <new>
#include <span>

#include "adapter/shared/uil_codes.h"
#include "adapter/shared/uil_request.h"
#include "adapter/tests/fake_miniport.h"
#include "base/bytes.h"
#include "platform/kernel/ndis.h"
#include "platform/kernel/vxd.h"
#include "platform/tests/test_miniport_support.h"

using namespace kern;

namespace {

// Answers a probe: the record's data bytes inverted, the handle set to the
// adapter's tag.
class ProbeDriver : public fakedriver::Driver {
  public:
    explicit ProbeDriver(ULONG tag) : tag_(tag) {}
    bool relay = false;  // registered with HOSTRLY.VXD

    // Each check comes before the step that relies on it: the head must parse, then the record
    // must fit, and only then is the buffer changed. A refused request gets only its status field
    // written and leaves written untouched. kTestPend takes the ordinary path here, as pends alone
    // decides when it is answered.
    uint32_t query(std::span<uint8_t> buffer, uint32_t& written) override {
        const auto request = readUilRequest(buffer);
        if (!request) return NDIS_STATUS_INVALID_LENGTH;
        if (request->function == hosttest::kTestRefuse) {
            bytes::store16(buffer, kUilStatusOffset, UIL_ERR_LEN);
            return NDIS_STATUS_INVALID_DATA;
        }
        // A length of 3 gives 10 + 6 = 16, so bytes 12 to 15 are inverted and 16 is reported.
        // Lengths 0 and 1 give 10 and 12, where the loop has nothing to invert.
        const size_t total = kUilWrittenBase + 2 * size_t(request->length);
        if (total > buffer.size()) return NDIS_STATUS_INVALID_LENGTH;
        for (size_t i = kUilDataOffset; i < total; ++i) buffer[i] = uint8_t(~buffer[i]);
        bytes::store32(buffer, kUilHandleOffset, tag_);
        bytes::store16(buffer, kUilStatusOffset, UIL_SUCCESS);
        written = uint32_t(total);
        return NDIS_STATUS_SUCCESS;
    }

  private:
    ULONG tag_;
};

class HostTestMiniport : public fakedriver::Miniport {
  public:
    HostTestMiniport() {
        try51 = true;
        terminateAtLastHalt = true;
    }

    fakedriver::Driver* attach(NDIS_HANDLE, NDIS_HANDLE configContext,
                               NDIS_STATUS& status) override {
        NDIS_HANDLE config;
        NdisOpenConfiguration(&status, &config, configContext);
        if (status != NDIS_STATUS_SUCCESS) return nullptr;
        // The defaults stand when a value is missing; only a missing Environment stops the start.
        ULONG environment = 0, tag = hosttest::kDefaultTag, loadVxd = 0;
        const bool hasEnvironment =
            kerntest::readInteger(config, u"Environment", environment) == NDIS_STATUS_SUCCESS;
        kerntest::readInteger(config, u"TestTag", tag);
        kerntest::readInteger(config, u"LoadVxD", loadVxd);
        // Closed before the test below, so that the early return does not leave the configuration
        // open.
        NdisCloseConfiguration(config);
        status = NDIS_STATUS_FAILURE;
        if (!hasEnvironment) return nullptr;
        auto* driver = new ProbeDriver(tag);
        if (loadVxd == 1) {
            VxdRegs loaded = VXDLDR_LoadDevice(hosttest::kRelayFile, VXDLDR_INIT_DEVICE);
            // A failed load or registration does not fail the start: relay stays false and detach
            // then makes no call.
            if (!loaded.carry) {
                VxdRegs r;
                r.eax = reinterpret_cast<VxdReg>(&fakedriver::relayQuery);
                // The Driver base pointer is registered because detach passes that same pointer,
                // and the relay deregisters only on an equal value.
                r.ebx = reinterpret_cast<VxdReg>(static_cast<fakedriver::Driver*>(driver));
                VxdCall(hosttest::kRelayDeviceId, 1, r);
                driver->relay = !r.carry;
            }
        }
        return driver;
    }

    void detach(fakedriver::Driver* d) override {
        auto* driver = static_cast<ProbeDriver*>(d);
        // Deregistering comes before the delete, or the relay would keep a context pointing at a
        // freed object.
        if (driver->relay) {
            VxdRegs r;
            r.ebx = reinterpret_cast<VxdReg>(d);
            VxdCall(hosttest::kRelayDeviceId, 2, r);
        }
        delete driver;
    }

    // kTestPend is answered later, from a work item; everything else at once.
    bool pends(std::span<const uint8_t> buffer) const override {
        uint16_t function = 0;
        // A buffer too short to hold the function does not pend, so query rejects it at once.
        return bytes::load16(buffer, kUilFunctionOffset, function) &&
               function == hosttest::kTestPend;
    }
};

HostTestMiniport gMiniport;

}  // namespace

extern "C" __attribute__((visibility("default"))) NTSTATUS DriverEntry(
    DRIVER_OBJECT* object, UNICODE_STRING* registryPath) {
    return fakedriver::enterMiniport(gMiniport, object, registryPath);
}
