// One private request to the driver, and the check of the driver's variant.
#include <algorithm>
#include <array>

#include "adapter/lib/driver_connection.h"
#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "platform/win32/devices.h"

using namespace win32;

namespace {

// The supplier range the driver answers about itself, and the variants the
// tools accept, each with the versions [bottom, top].
constexpr uint16_t kDriverSupplierRangeLength = 6;

struct AcceptedVariant {
    uint16_t variant;
    uint16_t bottom;
    uint16_t top;
};
constexpr std::array<AcceptedVariant, 5> kAcceptedVariants{{
    {41, 1, 99},
    {46, 1, 99},
    {48, 1, 99},
    {51, 1, 99},
    {52, 1, 99},
}};

}  // namespace

uint32_t uil_send_request(DriverConnection* connection, DWORD& bufferSize, UilRequest& request) {
    // Preset, so that a buffer the driver never touched does not read as
    // success.
    request.status = UIL_ERR_NSTL;
    // Not cleared: the request is written over all of what is sent.
    std::array<uint8_t, kUilRequestBytes> buffer;
    std::array<uint8_t, 4> input{};
    bytes::store32(input, 0, connection->inputOid);
    const DWORD size = std::min<DWORD>(bufferSize, kUilRequestBytes);
    if (!writeUilRequest(request, std::span<uint8_t>(buffer).first(size),
                         size > kUilDataOffset ? size - kUilDataOffset : 0)) {
        bufferSize = 0;
        return UIL_ERR_NO_DRV;
    }
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(connection->device, kUilDeviceControlCode, input.data(),
                                    input.size(), buffer.data(), size, &returned, nullptr);
    connection->bytesReturned = returned;
    bufferSize = returned;
    if (!ok) return UIL_ERR_NO_DRV;
    if (!readUilRequest(std::span<const uint8_t>(buffer).first(size), request))
        return UIL_ERR_NO_DRV;
    return request.status;
}

uint32_t uil_check_driver(DriverConnection* connection) {
    std::array<uint16_t, 1 + kDriverSupplierRangeLength> range{kDriverSupplierRangeLength,
                                                               RID_DRV_SUP_RANGE};
    if (const uint32_t status = uil_conn_get_info(connection, range)) return status;
    // {role, component, variant, bottom, top}
    if (range[0] < kDriverSupplierRangeLength) return UIL_ERR_INCOMP_DRV;
    const uint16_t variant = range[4];
    const uint16_t bottom = range[5];
    const uint16_t top = range[6];
    for (const auto& row : kAcceptedVariants)
        if (row.variant == variant && row.bottom <= top && bottom <= row.top) return UIL_SUCCESS;
    return UIL_ERR_INCOMP_DRV;
}
