// Opening the driver's device on each Windows, with the handshake connect
// that tells whether another tool holds the driver.
#include <array>

#include "adapter/lib/device_connection_internal.h"
#include "adapter/lib/device_names.h"
#include "adapter/lib/driver_connection.h"
#include "adapter/lib/os_type.h"
#include "adapter/lib/text_format.h"
#include "adapter/lib/texts.h"
#include "platform/win32/devices.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/last_error.h"
#include "platform/win32/time.h"

using namespace win32;

namespace {

constexpr size_t kNameBytes = 260;

HANDLE createDevice(const std::string& fileName) {
    return CreateFile(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
}

}  // namespace

// False means the request got no answer; true means the driver answered, perhaps with a refusal,
// so callers must still read handshake.status.
bool sendHandshakeConnect(DriverConnection* connection) {
    UilRequest& h = connection->handshake;
    h.function = UIL_FUNC_CONNECT;
    h.length = 2;
    DWORD size = kUilRequestBytes;
    // uil_send_request presets the status to UIL_ERR_NSTL, so finding it unchanged beside
    // UIL_ERR_NO_DRV tells a failed call from a driver that itself answered UIL_ERR_NO_DRV.
    if (uil_send_request(connection, size, h) == UIL_ERR_NO_DRV && h.status == UIL_ERR_NSTL) {
        // The call itself failed: no driver behind the device.
        h.status = UIL_ERR_NO_DRV;
        return false;
    }
    if (h.status == UIL_SUCCESS && h.handle != 0) ++connection->connectCount;
    return true;
}

// A second call does nothing, since the handle and both flags are reset. A DOS name that was
// already defined has neither flag set and is left in place. connectCount is not touched and the
// driver is not told, so a disconnect has to be sent before this.
void closeDevice(DriverConnection* connection) {
    if (connection->device != INVALID_HANDLE_VALUE) CloseHandle(connection->device);
    connection->device = INVALID_HANDLE_VALUE;
    if (connection->dosNameDefined || connection->dosNameCopy)
        DefineDosDevice(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                        connection->deviceName.c_str(), connection->deviceTarget.c_str());
    connection->dosNameDefined = false;
    connection->dosNameCopy = false;
}

// Tries the relay file under its own name first, then with the two characters before the
// four-character extension replaced by kRelayOwnDigits. For a 12-character name, digits is 12 - 6
// = 6, so characters 6 and 7 change.
HANDLE OpenVxdDevice(DriverConnection* connection) {
    connection->fileName = kDevicePrefix + connection->relayFileName;
    HANDLE device = createDevice(connection->fileName);
    if (device == INVALID_HANDLE_VALUE) {
        std::string& name = connection->fileName;
        // A shorter name would put the replacement inside the device prefix, or wrap the unsigned
        // subtraction below.
        if (name.size() < std::string_view("\\\\.\\NN.VXD").size()) return INVALID_HANDLE_VALUE;
        const size_t digits = name.size() - std::string_view("NN.VXD").size();
        name.replace(digits, 2, kRelayOwnDigits);
        device = createDevice(name);
        if (device == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    }
    connection->device = device;
    // The result can be ignored: a failed call leaves UIL_ERR_NO_DRV in the status, which makes
    // uil_open_device close the device and return that code.
    sendHandshakeConnect(connection);
    return device;
}

// Walks the names for digits 1 to 9 and takes the first device that answers the handshake, even
// with a refusal such as UIL_ERR_IN_USE, which uil_open_device then handles.
HANDLE OpenNtDevice(DriverConnection* connection) {
    for (char digit = '1'; digit <= '9'; ++digit) {
        connection->deviceName = textf(kNt4DosNameFormat, connection->productCode.c_str(), digit);
        connection->fileName = kDevicePrefix + connection->deviceName;
        std::array<char, kNameBytes> lookup{};
        if (QueryDosDevice(connection->deviceName.c_str(), lookup.data(), lookup.size())) {
            connection->dosLookup = lookup.data();
        } else {
            connection->lastError = GetLastError();
            // A missing name can be defined here; another lookup error ends the whole search, not
            // just this digit.
            if (connection->lastError != static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
                return INVALID_HANDLE_VALUE;
            connection->deviceTarget = kKernelDevicePrefix + connection->deviceName;
            // The flag is set on success alone, so closeDevice removes no name that was there
            // before.
            if (DefineDosDevice(DDD_RAW_TARGET_PATH, connection->deviceName.c_str(),
                                connection->deviceTarget.c_str()))
                connection->dosNameDefined = true;
        }
        const HANDLE device = createDevice(connection->fileName);
        if (device != INVALID_HANDLE_VALUE) {
            connection->device = device;
            if (sendHandshakeConnect(connection)) return device;
        }
        // Must run before the next digit overwrites deviceName and deviceTarget, from which
        // closeDevice removes the definition.
        closeDevice(connection);
    }
    return INVALID_HANDLE_VALUE;
}

// The id found through the instance key names the device directly, so no DOS name is defined and
// closeDevice has just the handle to release.
HANDLE OpenNetCfgDevice(DriverConnection* connection) {
    const auto id = netCfgInstanceId(connection->instanceKeyPath);
    if (!id) return INVALID_HANDLE_VALUE;
    connection->deviceName = *id;
    connection->fileName = kDevicePrefix + *id;
    const HANDLE device = createDevice(connection->fileName);
    if (device == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    connection->device = device;
    if (!sendHandshakeConnect(connection)) {
        closeDevice(connection);
        return INVALID_HANDLE_VALUE;
    }
    return device;
}

uint32_t uil_open_device(DriverConnection* connection) {
    const uint32_t os = libraryOsType();
    for (int attempt = 1; attempt <= kInUseTries; ++attempt) {
        HANDLE device = INVALID_HANDLE_VALUE;
        uint32_t interfaceNumber = 0;
        switch (os) {
            case OS_WIN95:
                connection->relayFileName =
                    textf(kRelayFormatWin95, connection->productCode.c_str());
                interfaceNumber = kInterfaceWin95;
                device = OpenVxdDevice(connection);
                break;
            case OS_WIN98:
                connection->relayFileName =
                    textf(kRelayFormatWin98, connection->productCode.c_str());
                interfaceNumber = kInterfaceRelayAndNdis;
                device = OpenVxdDevice(connection);
                break;
            case OS_NT4:
                interfaceNumber = kInterfaceNt4;
                device = OpenNtDevice(connection);
                break;
            case OS_WIN2000:
            case OS_WINXP:
                interfaceNumber = kInterfaceRelayAndNdis;
                device = OpenNetCfgDevice(connection);
                break;
            default:
                break;
        }
        if (device == INVALID_HANDLE_VALUE) return UIL_ERR_NO_DRV;
        const uint16_t status = connection->handshake.status;
        if (status == UIL_ERR_IN_USE) {
            // Another tool holds the driver: it lets go soon.
            closeDevice(connection);
            // No wait after the last try, which falls through to UIL_ERR_IN_USE.
            if (attempt < kInUseTries) Sleep(kInUseRetryMs);
            continue;
        }
        if (status != UIL_SUCCESS) {
            closeDevice(connection);
            return status;
        }
        connection->interfaceNumber = interfaceNumber;
        // uil_check_driver sends its query through the command request, so the handle must be
        // there first.
        connection->command.handle = connection->handshake.handle;
        // The definition now belongs to the open connection: closeDevice honours either flag, so
        // the name lasts until the close.
        connection->dosNameCopy = connection->dosNameDefined;
        connection->dosNameDefined = false;
        // A rejected variant returns with the device still open, and uil_open keeps that
        // connection with the code in openResult.
        if (connection->handshake.handle != 0) return uil_check_driver(connection);
        // Answered without a handle: nothing that speaks the request.
        connection->interfaceNumber = 0;
        closeDevice(connection);
        return UIL_ERR_NO_DRV;
    }
    return UIL_ERR_IN_USE;
}
