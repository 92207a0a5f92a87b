// The connection of a tool to one adapter's driver, and the private request
// it carries: connect, disconnect, action, diagnostic message, get record,
// put record. Every request is one DeviceIoControl(kUilDeviceControlCode)
// whose 4-byte input is OID_UIL_REQUEST and whose output is the 8204-byte
// UilRequest the driver rewrites in place; each call is synchronous.
//
// Results are UIL_ codes: the status the driver wrote, or UIL_ERR_NO_DRV
// (66) when no driver answered, UIL_ERR_INCOMP_DRV (65) for a driver the
// tools do not accept, UIL_ERR_NO_NIC (5) when no adapter was found,
// UIL_FAILURE (255) for a missing connection or record or an unknown action.
//
// Records are caller buffers of words: [0] the length word (the type word
// and the value words), [1] the type, then the value. A length word that
// claims more than the buffer holds is refused with 255.
//
// A connection belongs to one thread. The driver serves one connected tool
// per adapter (68 for the others); tools connect only as long as they need.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "adapter/lib/adapter_locator.h"
#include "adapter/shared/uil_request.h"
#include "platform/win32/types.h"

struct DriverConnection {
    std::string deviceName;    // NT 4: the DOS device name; 2000/XP: the NetCfgInstanceId
    std::string deviceTarget;  // NT 4: the kernel device the DOS name points to
    std::string fileName;      // what CreateFile was given
    std::string dosLookup;     // QueryDosDevice's answer
    bool dosNameDefined = false;
    win32::DWORD lastError = 0;  // of a failed QueryDosDevice
    win32::DWORD bytesReturned = 0;
    uint32_t inputOid = OID_UIL_REQUEST;
    UilRequest handshake;  // connect and disconnect
    std::string relayFileName;
    std::string instanceKeyPath;
    std::string productCode;
    UilRequest command;            // action, diagnostic message, get and put
    uint32_t interfaceNumber = 0;  // 41, 48 or 52 once open; 0: not connected
    uint32_t blockFlag = 0;
    win32::HANDLE device = win32::INVALID_HANDLE_VALUE;
    bool dosNameCopy = false;   // the DOS name this open defined, to remove at close
    uint32_t connectCount = 0;  // connects of ours the driver accepted
    uint32_t openResult = 0;
};

// The interface numbers the driver is opened under.
inline constexpr uint32_t kInterfaceWin95 = 41;
inline constexpr uint32_t kInterfaceRelayAndNdis = 48;
inline constexpr uint32_t kInterfaceNt4 = 52;

// Explicit level, on a caller-held connection.
// 0: ready for uil_conn_connect. 66: nothing kept (*connection null). Any
// other result: kept with that open result; close it with uil_close.
uint32_t uil_open(std::string_view instanceKeyPath, std::string_view productCode,
                  DriverConnection** connection);
uint32_t uil_conn_connect(DriverConnection* connection);
uint32_t uil_conn_disconnect(DriverConnection* connection);
uint32_t uil_conn_action(DriverConnection* connection, uint16_t action);
uint32_t uil_conn_get_info(DriverConnection* connection, std::span<uint16_t> ltv);
uint32_t uil_conn_put_info(DriverConnection* connection, std::span<uint16_t> ltv);
uint32_t uil_conn_send_diag_msg(DriverConnection* connection, std::span<const uint8_t> message,
                                uint16_t messageType);
uint32_t uil_conn_close(DriverConnection* connection);
void uil_close(DriverConnection** connection);

// The transport underneath.
// Sends request; bufferSize in (at most kUilRequestBytes), bytes returned
// out. The request's status, or 66 when DeviceIoControl failed (the request
// then as it was, its status preset to 69).
uint32_t uil_send_request(DriverConnection* connection, win32::DWORD& bufferSize,
                          UilRequest& request);
uint32_t uil_check_driver(DriverConnection* connection);
uint32_t uil_open_device(DriverConnection* connection);
win32::HANDLE OpenVxdDevice(DriverConnection* connection);
win32::HANDLE OpenNtDevice(DriverConnection* connection);
win32::HANDLE OpenNetCfgDevice(DriverConnection* connection);

// Global level, on the calling tool's one connection.
// Any connection left from before is closed first. 0: connected; any other
// result leaves no connection. On 2000 and XP the adapters of ids (the
// built-in DeviceIdList by default) are tried in turn.
uint32_t uil_connect(std::string_view productCode);
uint32_t uil_connect(std::string_view productCode, DeviceIds ids);
uint32_t uil_disconnect();
uint32_t uil_action(uint16_t action);
uint32_t uil_get_info(std::span<uint16_t> ltv);
uint32_t uil_put_info(std::span<uint16_t> ltv);
uint32_t uil_send_diag_msg(std::span<const uint8_t> message, uint16_t messageType);
int uil_connect_callback(const std::string& driverKeyPath, const std::string& name, int busKind);

// The global connection in steps, for tools that keep the device open
// between sessions (the relay on 98 and ME).
// uil_connect, then a disconnect: the device stays open, no session held.
uint32_t uil_connect_test(std::string_view productCode);
uint32_t uil_global_connect();
uint32_t uil_global_disconnect();
void uil_global_close();
DriverConnection* uil_global_connection();
