/*
 * Keeps two replaceable pointers for the whole program, the request table and the source of the
 * current adapter; each setter hands back the old value so a caller can restore it.
 */
#include "applet/status_link.h"

namespace status {

namespace {

const StatusRequests kLibrary{::uil_open,        ::uil_conn_get_info,      ::uil_conn_put_info,
                              ::uil_conn_action, ::uil_conn_send_diag_msg, ::uil_close};

const StatusRequests* gRequests = nullptr;
CurrentAdapterSource gSource = nullptr;

}  // namespace

const StatusRequests& libraryRequests() {
    return kLibrary;
}

const StatusRequests& statusRequests() {
    return gRequests ? *gRequests : kLibrary;
}

const StatusRequests* setStatusRequests(const StatusRequests* table) {
    // The table is held by address, not copied, so it must outlive its use here.
    const StatusRequests* old = gRequests;
    gRequests = table;
    return old;
}

CurrentAdapterView currentAdapterView() {
    return gSource ? gSource() : CurrentAdapterView{};
}

CurrentAdapterSource setCurrentAdapterSource(CurrentAdapterSource source) {
    const CurrentAdapterSource old = gSource;
    gSource = source;
    return old;
}

}  // namespace status
