// The explicit level: a caller-held connection to one adapter's driver.
#include <algorithm>
#include <new>

#include "adapter/lib/access_state.h"
#include "adapter/lib/device_connection_internal.h"
#include "adapter/lib/device_names.h"
#include "adapter/lib/driver_connection.h"
#include "base/bytes.h"
#include "platform/win32/time.h"

using namespace win32;

namespace {

constexpr size_t kGetParameterWords = 10;

// The action codes the driver knows.
bool knownAction(uint16_t action) {
    return action == UIL_ACT_DIAG || action == UIL_ACT_SCAN || action == UIL_ACT_BLOCK ||
           action == UIL_ACT_UNBLOCK || action == UIL_ACT_APPLY;
}

uint32_t send(DriverConnection* connection, UilRequest& request) {
    DWORD size = kUilRequestBytes;
    return uil_send_request(connection, size, request);
}

// A caller's record: at least the length and type words, and no more
// claimed than the buffer holds.
bool usableRecord(std::span<const uint16_t> ltv) {
    return ltv.size() >= 2 && ltv[0] <= ltv.size() - 1;
}

// The record's length (at most what a request holds), type and first
// valueWords value words into the command request.
void fillRecord(UilRequest& command, std::span<const uint16_t> ltv, size_t valueWords) {
    command.length = std::min<uint16_t>(ltv[0], kUilMaxLength);
    command.type = ltv[1];
    for (size_t i = 0; i < valueWords; ++i) bytes::store16(command.data, 2 * i, ltv[2 + i]);
}

// The answer back into the caller's record: its length word as the driver
// wrote it, then as many words as both the caller's and the answer's
// length allow.
void copyBack(const UilRequest& command, std::span<uint16_t> ltv) {
    const size_t words = std::min<size_t>({ltv[0], command.length, kUilMaxLength});
    ltv[0] = command.length;
    if (words >= 1) ltv[1] = command.type;
    for (size_t i = 0; i + 1 < words; ++i) bytes::load16(command.data, 2 * i, ltv[2 + i]);
}

void clearFromCommand(DriverConnection* c) {
    c->command = UilRequest{};
    c->interfaceNumber = 0;
    c->blockFlag = 0;
    c->device = INVALID_HANDLE_VALUE;
    c->dosNameCopy = false;
    c->connectCount = 0;
    c->openResult = 0;
}

}  // namespace

uint32_t uil_open(std::string_view instanceKeyPath, std::string_view productCode,
                  DriverConnection** connection) {
    if (!connection) return UIL_FAILURE;
    *connection = nullptr;
    if (!validProductCode(productCode) || instanceKeyPath.size() > kDriverKeyPathMax)
        return UIL_FAILURE;
    auto* c = new (std::nothrow) DriverConnection{};
    if (!c) return UIL_FAILURE;
    c->instanceKeyPath = instanceKeyPath;
    c->productCode = productCode;
    c->openResult = uil_open_device(c);
    // The open's connect only asked whether the driver is free; whatever the
    // check found, the caller connects for itself.
    if (c->connectCount) uil_conn_disconnect(c);
    if (c->openResult == UIL_ERR_NO_DRV) {
        closeDevice(c);
        delete c;
        return UIL_ERR_NO_DRV;
    }
    *connection = c;
    return c->openResult;
}

uint32_t uil_conn_connect(DriverConnection* connection) {
    if (!connection) return UIL_FAILURE;
    if (connection->openResult) return connection->openResult;
    UilRequest& h = connection->handshake;
    // The open's own connect and disconnect leave a gap in which another
    // tool may take the driver: wait for it as the open does.
    for (int attempt = 1; attempt <= kInUseTries; ++attempt) {
        h.function = UIL_FUNC_CONNECT;
        h.length = 2;
        send(connection, h);  // a call that failed leaves the preset 69
        if (h.status != UIL_ERR_IN_USE || attempt == kInUseTries) break;
        Sleep(kInUseRetryMs);
    }
    // The driver hands out one handle per adapter, so the command request
    // keeps the one it got at the open.
    if (h.status == UIL_SUCCESS && h.handle != 0) ++connection->connectCount;
    return h.status;
}

uint32_t uil_conn_disconnect(DriverConnection* connection) {
    if (!connection || connection->connectCount == 0) return UIL_FAILURE;
    UilRequest& h = connection->handshake;
    const uint32_t handle = h.handle;
    h.function = UIL_FUNC_DISCONNECT;
    send(connection, h);
    h.handle = handle;  // the driver zeroes it
    connection->connectCount = 0;
    return h.status;
}

uint32_t uil_conn_action(DriverConnection* connection, uint16_t action) {
    if (!connection) return UIL_FAILURE;
    if (connection->interfaceNumber == 0) return UIL_ERR_NO_DRV;
    if (!knownAction(action)) return UIL_FAILURE;
    UilRequest& command = connection->command;
    command.function = UIL_FUNC_ACTION;
    command.length = kUilMaxLength;
    command.type = action;
    if (const uint32_t status = send(connection, command)) return status;
    if (action == UIL_ACT_BLOCK) connection->blockFlag = 1;
    if (action == UIL_ACT_UNBLOCK) connection->blockFlag = 0;
    return UIL_SUCCESS;
}

uint32_t uil_conn_get_info(DriverConnection* connection, std::span<uint16_t> ltv) {
    if (!connection || !usableRecord(ltv)) return UIL_FAILURE;
    UilRequest& command = connection->command;
    command.function = UIL_FUNC_GET_INFO;
    // A get carries at most ten parameter words.
    const size_t parameters = ltv[0] ? std::min<size_t>(ltv[0] - 1u, kGetParameterWords) : 0;
    fillRecord(command, ltv, parameters);
    const uint32_t status = send(connection, command);
    if (status == UIL_SUCCESS || status == UIL_ERR_LEN) copyBack(command, ltv);
    return status;
}

uint32_t uil_conn_put_info(DriverConnection* connection, std::span<uint16_t> ltv) {
    if (!connection) return UIL_FAILURE;
    if (connection->interfaceNumber == 0) return UIL_ERR_NO_DRV;
    if (!usableRecord(ltv)) return UIL_FAILURE;
    UilRequest& command = connection->command;
    command.function = UIL_FUNC_PUT_INFO;
    const uint16_t length = std::min<uint16_t>(ltv[0], kUilMaxLength);
    fillRecord(command, ltv, length ? length - 1u : 0);
    const uint32_t status = send(connection, command);
    if (status == UIL_SUCCESS || status == UIL_ERR_LEN) copyBack(command, ltv);
    return status;
}

uint32_t uil_conn_send_diag_msg(DriverConnection* connection, std::span<const uint8_t> message,
                                uint16_t messageType) {
    if (!connection) return UIL_FAILURE;
    if (connection->interfaceNumber == 0) return UIL_ERR_NO_DRV;
    UilRequest& command = connection->command;
    const size_t count = std::min(message.size(), kUilDataBytes);
    command.function = UIL_FUNC_SEND_DIAG_MSG;
    command.length = static_cast<uint16_t>(count);
    command.type = messageType;
    std::copy_n(message.begin(), count, command.data.begin());
    return send(connection, command);
}

uint32_t uil_conn_close(DriverConnection* connection) {
    if (!connection) return UIL_FAILURE;
    // Only a connection the driver granted us is ours to give back: a
    // disconnect from any other would free the tool that holds it.
    if (connection->interfaceNumber != 0 && connection->connectCount != 0) {
        UilRequest& command = connection->command;
        command.function = UIL_FUNC_DISCONNECT;
        command.length = 0;
        command.type = 0;
        send(connection, command);
    }
    connection->connectCount = 0;
    closeDevice(connection);
    clearFromCommand(connection);
    return UIL_SUCCESS;
}

void uil_close(DriverConnection** connection) {
    if (!connection || !*connection) return;
    DriverConnection* c = *connection;
    if (c->connectCount) uil_conn_disconnect(c);
    closeDevice(c);
    clearFromCommand(c);
    delete c;
    *connection = nullptr;
}
