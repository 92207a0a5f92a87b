// The request seam over the access library's global connection.
#include "adapter/lib/driver_connection.h"
#include "adapter/lib/os_type.h"
#include "monitor/request_seam.h"

namespace monitor {
namespace {

// Hands each request straight to the library's global functions and keeps no state, so all
// instances act on the same connection. The spans refer to the caller's own buffers, which must
// stay valid during the call.
class LibrarySeam final : public RequestSeam {
  public:
    bool usesRelay(uint32_t osType) const override { return osType == OS_WIN98; }
    uint32_t connect(std::string_view code, DeviceIds ids) override {
        return uil_connect(code, ids);
    }
    uint32_t connectTest(std::string_view code) override { return uil_connect_test(code); }
    uint32_t globalConnect() override { return uil_global_connect(); }
    uint32_t globalDisconnect() override { return uil_global_disconnect(); }
    void globalClose() override { uil_global_close(); }
    uint32_t disconnect() override { return uil_disconnect(); }
    uint32_t action(uint16_t code) override { return uil_action(code); }
    uint32_t getInfo(std::span<uint16_t> ltv) override { return uil_get_info(ltv); }
    uint32_t putInfo(std::span<uint16_t> ltv) override { return uil_put_info(ltv); }
    uint32_t sendDiagMsg(std::span<const uint8_t> frame, uint16_t type) override {
        return uil_send_diag_msg(frame, type);
    }
};

}  // namespace

// The caller owns the seam but not the connection: LibrarySeam adds no cleanup, so destroying it
// sends no disconnect or close. Those have to be requested through its methods beforehand.
std::unique_ptr<RequestSeam> makeLibrarySeam() {
    return std::make_unique<LibrarySeam>();
}

}  // namespace monitor
