// The applet's request seam over the access library's connections.
#include "applet/request_seam.h"

// The methods here forward to the library and hand its status back unchanged.
uint32_t LibraryRequestSeam::open(std::string_view key, std::string_view code,
                                  DriverConnection** c) {
    return uil_open(key, code, c);
}

uint32_t LibraryRequestSeam::connect(DriverConnection* c) {
    return uil_conn_connect(c);
}

uint32_t LibraryRequestSeam::disconnect(DriverConnection* c) {
    return uil_conn_disconnect(c);
}

uint32_t LibraryRequestSeam::action(DriverConnection* c, uint16_t code) {
    return uil_conn_action(c, code);
}

uint32_t LibraryRequestSeam::getInfo(DriverConnection* c, std::span<uint16_t> ltv) {
    return uil_conn_get_info(c, ltv);
}

uint32_t LibraryRequestSeam::putInfo(DriverConnection* c, std::span<uint16_t> ltv) {
    return uil_conn_put_info(c, ltv);
}

uint32_t LibraryRequestSeam::sendDiagMsg(DriverConnection* c, std::span<const uint8_t> message,
                                         uint16_t type) {
    return uil_conn_send_diag_msg(c, message, type);
}

void LibraryRequestSeam::close(DriverConnection** c) {
    uil_close(c);
}

namespace {

class TheLibrarySeam final : public LibraryRequestSeam {};

// A plain pointer without a lock, and not owned: the seam set here must outlive its scope object.
AppletRequestSeam* current = nullptr;  // null: the library's

}  // namespace

// Looks at current on each call, so callers that keep the reference do not notice a later switch.
AppletRequestSeam& appletRequests() {
    static TheLibrarySeam library;
    return current ? *current : library;
}

// Remembering the previous seam lets scopes nest; they must end in reverse order, or a destructor
// puts back a seam that is already gone.
ScopedRequestSeam::ScopedRequestSeam(AppletRequestSeam& seam) : previous_(current) {
    current = &seam;
}

ScopedRequestSeam::~ScopedRequestSeam() {
    current = previous_;
}
