// The global level: the calling tool's one connection.
#include "adapter/lib/access_state.h"
#include "adapter/lib/adapter_locator.h"
#include "adapter/lib/device_names.h"
#include "adapter/lib/driver_connection.h"
#include "adapter/lib/os_type.h"
#include "adapter/shared/identifiers.h"
#include "platform/win32/registry.h"

namespace {

DriverConnection*& global() {
    return accessState().globalConnection;
}

// Windows 95, 98 and NT 4 open by product code alone; the others walk the adapter keys, and
// uil_connect_callback reports back through accessState. On failure a connection may remain in
// globalConnection, which uil_connect then closes.
uint32_t connectGlobal(std::string_view productCode, DeviceIds ids) {
    AccessState& s = accessState();
    const uint32_t os = libraryOsType();
    if (os == OS_WIN95 || os == OS_WIN98 || os == OS_NT4) {
        if (const uint32_t result = uil_open({}, productCode, &s.globalConnection)) return result;
        return uil_conn_connect(s.globalConnection);
    }
    s.connectingProductCode = productCode;
    s.globalConnectStatus = UIL_SUCCESS;
    // The walk reads many keys, and a monitor connects again each second.
    const win32::RegistryReadScope reads;
    EnumAdapterKeys(uil_connect_callback, ids, productCode);
    if (!s.globalConnection) return UIL_ERR_NO_NIC;
    // Checked first: when the open failed the callback made no connect, and globalConnectStatus
    // still holds the UIL_SUCCESS set above.
    if (const uint32_t result = s.globalConnection->openResult) return result;
    return s.globalConnectStatus;
}

}  // namespace

uint32_t uil_connect(std::string_view productCode) {
    return uil_connect(productCode, DeviceIdList);
}

// The old connection goes before the product code is checked, so a call with an invalid code still
// ends it.
uint32_t uil_connect(std::string_view productCode, DeviceIds ids) {
    // A connection left from before would leak, and keep the driver's.
    uil_disconnect();
    if (!validProductCode(productCode)) return UIL_FAILURE;
    const uint32_t result = connectGlobal(productCode, ids);
    // Connected, or nothing left open.
    if (result != UIL_SUCCESS) uil_disconnect();
    return result;
}

// Returning 1 lets the walk go on, 0 ends it. Once an open succeeds, the first test passes over
// later keys, so that adapter is kept even if its connect was refused.
int uil_connect_callback(const std::string& driverKeyPath, const std::string&, int) {
    AccessState& s = accessState();
    if (s.globalConnection) return 1;
    const uint32_t result = uil_open(driverKeyPath, s.connectingProductCode, &s.globalConnection);
    if (result == UIL_SUCCESS) {
        s.globalConnectStatus = static_cast<uint16_t>(uil_conn_connect(s.globalConnection));
        return 1;
    }
    if (result == UIL_ERR_NO_DRV) {
        uil_close(&s.globalConnection);  // try the next adapter
        return 1;
    }
    return 0;  // that adapter's answer is the result
}

// uil_conn_close zeroes connectCount, so uil_close, which frees the object and nulls the slot,
// sends no second disconnect. Succeeds with nothing open.
uint32_t uil_disconnect() {
    if (global()) {
        uil_conn_close(global());
        uil_close(&global());
    }
    return UIL_SUCCESS;
}

// With no global connection, this and the three forwards below return UIL_FAILURE from the null
// test in the uil_conn_ functions.
uint32_t uil_action(uint16_t action) {
    return uil_conn_action(global(), action);
}
uint32_t uil_get_info(std::span<uint16_t> ltv) {
    return uil_conn_get_info(global(), ltv);
}
uint32_t uil_put_info(std::span<uint16_t> ltv) {
    return uil_conn_put_info(global(), ltv);
}
uint32_t uil_send_diag_msg(std::span<const uint8_t> message, uint16_t messageType) {
    return uil_conn_send_diag_msg(global(), message, messageType);
}

// On success the driver is given back but the connection object and its device stay open, so
// uil_global_connect can take the driver again.
uint32_t uil_connect_test(std::string_view productCode) {
    const uint32_t result = uil_connect(productCode);
    if (result == UIL_SUCCESS) uil_global_disconnect();
    return result;
}

uint32_t uil_global_connect() {
    return uil_conn_connect(global());
}
uint32_t uil_global_disconnect() {
    return uil_conn_disconnect(global());
}
void uil_global_close() {
    uil_close(&global());
}
DriverConnection* uil_global_connection() {
    return global();
}
