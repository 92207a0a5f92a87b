/*
 * Keeps one process-wide pointer to the driver request functions in use, which a scoped object
 * swaps and later restores.
 */
#include "applet/request_table.h"

namespace {

constexpr AppletRequestTable kLibraryTable{
    uil_open,          uil_conn_connect,  uil_conn_disconnect,    uil_conn_action,
    uil_conn_get_info, uil_conn_put_info, uil_conn_send_diag_msg, uil_close,
};

const AppletRequestTable* current = &kLibraryTable;

}  // namespace

const AppletRequestTable& defaultRequestTable() {
    return kLibraryTable;
}

const AppletRequestTable& appletRequests() {
    return *current;
}

ScopedRequestTable::ScopedRequestTable(const AppletRequestTable& table) : previous_(current) {
    current = &table;
}

// Nested tables must end in reverse order, or the wrong one comes back.
ScopedRequestTable::~ScopedRequestTable() {
    current = previous_;
}
