// What the status objects need of the rest of the applet: the current
// adapter's connection and driver key, and the request functions of the
// adapter access library (tests put fakes in their place).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "adapter/lib/driver_connection.h"

namespace status {

// The current adapter record as the device object sees it, read anew at
// every call: its connection slot (null when there is no current adapter)
// and its driver key path.
struct CurrentAdapterView {
    DriverConnection** connection = nullptr;
    std::string driverKey;
};
using CurrentAdapterSource = CurrentAdapterView (*)();

// The requests the device sends, one function each.
struct StatusRequests {
    uint32_t (*uil_open)(std::string_view, std::string_view, DriverConnection**);
    uint32_t (*uil_conn_get_info)(DriverConnection*, std::span<uint16_t>);
    uint32_t (*uil_conn_put_info)(DriverConnection*, std::span<uint16_t>);
    uint32_t (*uil_conn_action)(DriverConnection*, uint16_t);
    uint32_t (*uil_conn_send_diag_msg)(DriverConnection*, std::span<const uint8_t>, uint16_t);
    void (*uil_close)(DriverConnection**);
};

// The library's own functions.
const StatusRequests& libraryRequests();

// The ones in use; set returns the previous table (null: the library's).
const StatusRequests& statusRequests();
const StatusRequests* setStatusRequests(const StatusRequests* table);

CurrentAdapterView currentAdapterView();
// Null: no current adapter.
CurrentAdapterSource setCurrentAdapterSource(CurrentAdapterSource source);

}  // namespace status
