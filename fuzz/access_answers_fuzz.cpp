// A driver answering the access library with hostile bytes: whatever it
// writes back into the request, and whatever byte counts it reports, the
// library must neither crash nor read or write outside its buffers.
//
// Input: a run of answers, each {u8 flags, u16 byte count, that many bytes};
// flags bit 0 fails the call. The answers go to the open (with its retries
// and driver check), then a get, a put, an action, a diagnostic message and
// the close.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "adapter/lib/access_state.h"
#include "adapter/lib/driver_connection.h"
#include "base/bytes.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/devices.h"
#include "platform/win32/errors.h"
#include "platform/win32/version.h"

using namespace win32;

namespace {

class HostileDevice : public DeviceObject {
  public:
    explicit HostileDevice(bytes::Reader* answers) : answers_(answers) {}
    LONG ioControl(DWORD, std::span<const BYTE>, std::span<BYTE> out, DWORD& returned) override {
        const uint8_t flags = answers_->u8();
        const uint16_t count = answers_->u16();
        const auto data = answers_->take(std::min<size_t>(count, answers_->remaining()));
        std::copy_n(data.begin(), std::min(data.size(), out.size()), out.begin());
        returned = count;
        return (flags & 1) || !answers_->ok() ? ERROR_GEN_FAILURE : ERROR_SUCCESS;
    }

  private:
    bytes::Reader* answers_;
};

class HostileNamespace : public DeviceNamespace {
  public:
    bytes::Reader answers;
    Opened open(const std::string&, DWORD, DWORD) override {
        return {ERROR_SUCCESS, std::make_unique<HostileDevice>(&answers)};
    }
    LONG defineDosDevice(DWORD, const std::string&, const std::optional<std::string>&) override {
        return ERROR_SUCCESS;
    }
    LONG queryDosDevice(const std::optional<std::string>&, std::vector<std::string>&) override {
        return ERROR_FILE_NOT_FOUND;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sched::Scheduler cpu;
    static auto ns = std::make_shared<HostileNamespace>();
    static ScopedVersionAnswer win98({VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, ""});
    setDeviceNamespace(ns);
    ns->answers = bytes::Reader(std::span<const uint8_t>(data, size));
    cpu.runTask([] {
        ScopedAccessState state;
        DriverConnection* c = nullptr;
        if (uil_open({}, "KIV", &c) == UIL_ERR_NO_DRV) return;
        uil_conn_connect(c);
        std::array<uint16_t, 12> ltv{11, 0xFD42};
        uil_conn_get_info(c, ltv);
        ltv[0] = std::min<uint16_t>(ltv[0], 11);
        uil_conn_put_info(c, ltv);
        uil_conn_action(c, UIL_ACT_APPLY);
        const std::array<uint8_t, 24> frame{};
        uil_conn_send_diag_msg(c, frame, 0);
        uil_conn_close(c);
        uil_close(&c);
    });
    setDeviceNamespace(nullptr);
    return 0;
}
