// Every request the applet sends to a driver goes through this one table:
// opening and closing an adapter's connection, and the connected requests
// on it. By default it holds the access library's functions; a test puts
// its own in to record the requests and answer them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "adapter/lib/driver_connection.h"

struct AppletRequestTable {
    uint32_t (*open)(std::string_view instanceKeyPath, std::string_view productCode,
                     DriverConnection** connection);
    uint32_t (*connect)(DriverConnection* connection);
    uint32_t (*disconnect)(DriverConnection* connection);
    uint32_t (*action)(DriverConnection* connection, uint16_t action);
    uint32_t (*getInfo)(DriverConnection* connection, std::span<uint16_t> ltv);
    uint32_t (*putInfo)(DriverConnection* connection, std::span<uint16_t> ltv);
    uint32_t (*sendDiagMsg)(DriverConnection* connection, std::span<const uint8_t> message,
                            uint16_t messageType);
    void (*close)(DriverConnection** connection);
};

// The access library's functions.
const AppletRequestTable& defaultRequestTable();

// The table in use; the applet's state is per process, and only the thread
// that calls its entries sends requests.
const AppletRequestTable& appletRequests();

// Puts a table in place while it lives, then the one before it again.
class ScopedRequestTable {
  public:
    explicit ScopedRequestTable(const AppletRequestTable& table);
    ~ScopedRequestTable();
    ScopedRequestTable(const ScopedRequestTable&) = delete;
    ScopedRequestTable& operator=(const ScopedRequestTable&) = delete;

  private:
    const AppletRequestTable* previous_;
};
