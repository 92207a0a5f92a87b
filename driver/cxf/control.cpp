// Connection, controls, initialization with its compatibility check, and
// the ports.
#include <array>

#include "adapter/shared/record_types.h"
#include "driver/cxf/cxf_internal.h"

// The null answer makes this a put: only the result code comes back.
uint16_t cxfAdapterPut(IFB& ifb, uint16_t type, std::span<const uint16_t> words) {
    return ifb.device->request(type, words, nullptr);
}

// The busy count is raised for as long as the command waits for the adapter and lowered whatever
// the result, so a failed command leaves it balanced.
uint16_t cxfChipCommand(IFB& ifb, uint16_t subCode, uint16_t p1, uint16_t p2, uint16_t p3) {
    const std::array<uint16_t, 4> words{subCode, p1, p2, p3};
    ++ifb.f.busy;
    const uint16_t result = cxfAdapterPut(ifb, RID_CHIP_COMMAND, words);
    --ifb.f.busy;
    return result;
}

uint16_t CXFConnect(IFB& ifb, uint16_t handle) {
    {
        // Ring and tally code can run at dispatch level on these same fields, so they are wiped
        // under the ring lock. The device pointer lies outside them and survives.
        RingGuard guard(ifb.ringLock);
        ifb.f = IfbFields{};
    }
    auto& f = ifb.f;
    f.handle = handle;
    f.word64 = 64;
    f.byte9 = 9;
    f.versionMajor = kCxfVersionMajor;
    f.versionMinor = kCxfVersionMinor;
    f.flags = kIfbConnectFlags;
    f.signature = kIfbSignature;
    // Leaves one busy count standing after the connect, until a BUSY_DOWN or BUSY_CLEAR takes it
    // away.
    return CXFControl(ifb, CXF_CTL_BUSY_UP);
}

namespace {

void putAdapterMode(IFB& ifb, uint16_t word) {
    const std::array<uint16_t, 1> value{word};
    // What the adapter does with it is its own business; only acceptance
    // matters, and the outcome of what follows tells that.
    cxfAdapterPut(ifb, RID_ADAPTER_MODE, value);
}

}  // namespace

// Runs one control code. Success often means only that the request was made: an absent adapter is
// passed over silently for tallies and scans, and an unknown code does nothing.
uint16_t CXFControl(IFB& ifb, uint16_t code) {
    auto& f = ifb.f;
    switch (code) {
        case CXF_CTL_SELF_TEST:
            // The outcome arrives later as record 0x0821 in the ring.
            CXFInitialize(ifb, CXF_INIT_SELF_TEST);
            // Sent whatever CXFInitialize returned.
            cxfChipCommand(ifb, CHIP_SELF_TEST, 0xDC23, 0x23DC, 0);
            return CXF_SUCCESS;
        case CXF_CTL_TALLIES:
            if (ifb.present()) cxfChipCommand(ifb, CHIP_INQUIRE, RID_TALLIES);
            return CXF_SUCCESS;
        case CXF_CTL_SCAN:
        case CXF_CTL_SCAN_2:
            // Only asks the adapter to report; the scan results are not part of this call's
            // answer.
            if (ifb.present()) cxfChipCommand(ifb, CHIP_INQUIRE, RID_SCAN_RESULTS);
            return CXF_SUCCESS;
        case CXF_CTL_BUSY_UP:
            ++f.busy;
            return CXF_SUCCESS;
        case CXF_CTL_BUSY_DOWN:
            return --f.busy;
        case CXF_CTL_BUSY_CLEAR:
            f.busy = 0;
            return CXF_SUCCESS;
        case CXF_CTL_INITIALIZE: {
            putAdapterMode(ifb, 16);
            // The access-point flag put earlier still holds: without its mode
            // bit the station check would refuse the access-point firmware and
            // leave the card disabled at its next enable.
            f.status = IFB_STATUS_PRESENT | (f.apFlag != 0 ? IFB_STATUS_AP_MODE : 0);
            // The status was rebuilt above, which drops incompatibility marks from an earlier run.
            // The present bit has to be in it by now, because CXFInitialize keeps that bit but
            // does not set it.
            const uint16_t result = CXFInitialize(ifb, CXF_INIT_FULL);
            if (result == CXF_SUCCESS) {
                const uint16_t mask = f.portMask;
                for (uint16_t port = 0; port <= 6; ++port)
                    if (mask & (1u << port)) CXFEnablePort(ifb, static_cast<uint16_t>(port << 8));
            }
            return result;
        }
        case CXF_CTL_KEEP_PORT_BITS:
            // Clears every other bit, the present bit and the incompatibility marks among them.
            // The port mask is not touched.
            f.status &= IFB_STATUS_PORT_ENABLED | IFB_STATUS_AP_MODE;
            return CXF_SUCCESS;
        case CXF_CTL_18:
            putAdapterMode(ifb, 18);
            f.status |= IFB_STATUS_CONTROL_18;
            return CXF_SUCCESS;
        default:
            return CXF_SUCCESS;
    }
}

// Initializes the chip, checks the components against the driver's ranges and reads the identity
// and download records. Only the full mode goes on to the station check and marks the adapter
// ready; the other modes succeed with ready still clear.
uint16_t CXFInitialize(IFB& ifb, uint16_t mode) {
    auto& f = ifb.f;
    // Cleared before the first command, so that any early return leaves the adapter not ready and
    // no results from an earlier run.
    f.ready = {};
    f.recordBuffer = {};
    f.compat = {};
    f.linkStatus = 0;
    f.warnings = 0;

    const uint16_t init = mode == CXF_INIT_ENABLE_START ? CHIP_INITIALIZE_MODE2 : CHIP_INITIALIZE;
    if (const uint16_t r = cxfChipCommand(ifb, init); r != CXF_SUCCESS) return r;
    // Reached only when the chip command succeeded. Incompatibility marks and the port-enabled bit
    // of an earlier run go; presence and access-point mode stay.
    f.status &= IFB_STATUS_PRESENT | IFB_STATUS_AP_MODE;

    auto setCompat = [&](Compat c, uint16_t actor, uint16_t supplier) {
        f.compat[static_cast<size_t>(c)] = CXFCheckRange(ifb, actor, supplier);
        return f.compat[static_cast<size_t>(c)] != 0;
    };
    bool ok = setCompat(Compat::HardwareInterface, RID_DRV_ACT_RANGES_HSI, RID_HSI_SUP_RANGE);
    // The call stands to the left of && so that it runs even after a failed check and every
    // component's result is recorded. With ok first, one failure would skip the rest.
    ok = setCompat(Compat::Primary, RID_DRV_ACT_RANGES_PRI, RID_PRI_SUP_RANGE) && ok;
    ok = setCompat(Compat::UsbBoard, RID_DRV_ACT_RANGES_USB_BOARD, RID_USB_BOARD_SUP_RANGE) && ok;
    ok =
        setCompat(Compat::UsbLoader, RID_DRV_ACT_RANGES_USB_LOADER, RID_USB_LOADER_SUP_RANGE) && ok;
    // An incompatible component ends the check here: nothing after it may
    // mark the adapter ready.
    if (!ok) {
        f.status |= IFB_STATUS_INCOMP_PRI;
        return CXF_ERR_INCOMP_PRI;
    }

    // The four words are the room offered for the answer. A failed or short answer is only noted
    // in the status and does not end the initialization.
    LTV identity{RID_STA_IDENTITY, std::vector<uint16_t>(4), true};
    if (CXFGetInfo(ifb, identity) != CXF_SUCCESS || identity.words.size() < 4)
        f.status |= IFB_STATUS_NO_STA_IDENTITY;
    else
        f.recordBuffer[5] = static_cast<uint16_t>(identity.words[2] * 256 + identity.words[3]);

    LTV download{RID_DOWNLOAD, std::vector<uint16_t>(3), true};
    // Unlike the identity, this record is required: without it the initialization ends here.
    if (const uint16_t r = CXFGetInfo(ifb, download); r != CXF_SUCCESS) return r;
    f.recordBuffer[0] = download.length();
    f.recordBuffer[1] = download.type;
    // At most three words are copied, into entries 2 to 4, so a longer answer cannot overwrite the
    // identity value in entry 5.
    for (size_t i = 0; i < download.words.size() && i < 3; ++i)
        f.recordBuffer[2 + i] = download.words[i];

    if (mode == CXF_INIT_FULL) {
        // The result is recorded but not judged here, because in access-point mode a station
        // mismatch is allowed.
        setCompat(Compat::Station, RID_DRV_ACT_RANGES_STA, RID_STA_SUP_RANGE);
        if (!ifb.apMode() && ifb.compat(Compat::Station) == 0) {
            f.status |= IFB_STATUS_INCOMP_STA;
            return CXF_ERR_INCOMP_STA;
        }
        // The one place that marks the adapter ready, after every check of the full mode has
        // passed.
        f.ready = {1, 1};
    }
    return CXF_SUCCESS;
}

namespace {

// Splits port x 256 back into the port: 0x0300 gives 3. A low byte other than 0, such as in
// 0x0301, is refused, as is a port of kIfbMaxPorts or more. The port is written even then, so
// callers must test the result first.
bool portIndex(uint16_t portShifted, uint16_t& port) {
    port = portShifted >> 8;
    return (portShifted & 0xFF) == 0 && port < kIfbMaxPorts;
}

}  // namespace

uint16_t CXFEnablePort(IFB& ifb, uint16_t portShifted) {
    uint16_t port;
    if (!portIndex(portShifted, port)) return CXF_ERR_BAD_ARG;
    auto& f = ifb.f;
    // An absent adapter's port is not marked: a later enable must reach it.
    if (!ifb.present()) return CXF_ERR_NO_NIC;
    // The marks CXFInitialize left decide here: after a failed check no port is enabled until an
    // initialization has cleared them.
    if (f.status & IFB_STATUS_INCOMP_PRI) return CXF_ERR_INCOMP_PRI;
    if (f.status & IFB_STATUS_INCOMP_STA) return CXF_ERR_INCOMP_STA;
    if (f.status & IFB_STATUS_FEATURE_WARNING) return CXF_ERR_INCOMP_FEATURE;
    if (f.portMask & (1u << port)) return CXF_SUCCESS;
    // The shifted number adds straight into the command's high byte: port 2 adds 0x0200.
    cxfChipCommand(ifb, static_cast<uint16_t>(CHIP_ENABLE_PORT + portShifted));
    f.portMask |= static_cast<uint16_t>(1u << port);
    f.status |= IFB_STATUS_PORT_ENABLED;
    return CXF_SUCCESS;
}

uint16_t CXFDisablePort(IFB& ifb, uint16_t portShifted) {
    uint16_t port;
    if (!portIndex(portShifted, port)) return CXF_ERR_BAD_ARG;
    auto& f = ifb.f;
    // The command goes out only for a marked port on a present adapter, but the mark is cleared
    // either way. Disabling twice, or after the adapter has gone, therefore succeeds.
    if ((f.portMask & (1u << port)) && ifb.present())
        cxfChipCommand(ifb, static_cast<uint16_t>(CHIP_DISABLE_PORT + portShifted));
    f.portMask &= static_cast<uint16_t>(~(1u << port));
    // The status bit goes with the last port: with ports 0 and 2 marked (mask 5), disabling 0
    // leaves 4 and the bit stays; disabling 2 then clears it.
    if (f.portMask == 0) f.status &= static_cast<uint16_t>(~IFB_STATUS_PORT_ENABLED);
    return CXF_SUCCESS;
}

// The message type is ignored; the bytes go to the device as they are.
uint16_t CXFSendDiagMsg(IFB& ifb, uint16_t /*messageType*/, std::span<const uint8_t> bytes) {
    return ifb.device->sendDiag(bytes);
}

void IfbSetLinkStatus(IFB& ifb, uint16_t value) {
    ifb.f.linkStatus = value;
}

void IfbAddTallies(IFB& ifb, std::span<const uint32_t, kIfbAdapterTallies> counters) {
    // The tallies get clears them on a passive path.
    RingGuard guard(ifb.ringLock);
    // The counters are amounts since the last report and add up: 5 and then 3 make 8.
    for (size_t i = 0; i < kIfbAdapterTallies; ++i) ifb.f.tallies[i] += counters[i];
}
