#include "applet/store/driver_status.h"

#include <array>
#include <string_view>

#include "adapter/shared/record_types.h"
#include "adapter/shared/uil_codes.h"
#include "adapter/shared/wep_code.h"
#include "adapter/shared/wep_record.h"
#include "applet/request_seam.h"
#include "base/words.h"
#include "platform/win32/time.h"

namespace applet {

namespace {

constexpr int kConnectTries = 5;
constexpr win32::DWORD kInUseWaitMs = 100;
constexpr uint32_t kInUse = 68;

// Another tool holding the driver is waited out for a few tries; any other
// refusal ends at once. Only a connect of ours that succeeded is followed
// by a disconnect, so a refused try never frees the holder's connection.
bool connectDriver(AdapterRecord* record) {
    AppletRequestSeam& req = appletRequests();
    for (int attempt = 1; attempt <= kConnectTries; ++attempt) {
        const uint32_t result = req.connect(record->connection);
        if (result == 0) return true;
        if (result != kInUse) return false;
        if (attempt < kConnectTries) win32::Sleep(kInUseWaitMs);
    }
    return false;
}

void put(DriverConnection* connection, std::span<uint16_t> record) {
    appletRequests().putInfo(connection, record);
}

void putWord(DriverConnection* connection, uint16_t type, uint32_t value) {
    std::array<uint16_t, 3> record{2, type, bytes::lowWord(value)};
    put(connection, record);
}

void putNetworkName(DriverConnection* connection, uint16_t type, std::string_view name) {
    // "ANY" and "any" ask the adapter to join any network.
    if (name == "ANY" || name == "any") name = {};
    name = name.substr(0, kNetworkNameMax);
    std::array<uint16_t, 19> record{};
    record[0] = 18;
    record[1] = type;
    record[2] = static_cast<uint16_t>(name.size());
    bytes::packText(name, std::span(record).subspan(3));
    put(connection, record);
}

void putEncryption(DriverConnection* connection, std::string_view text) {
    // The driver takes any 102 bytes as keys: a field that is no scrambled
    // record goes as the built-in one, with no keys and encryption off.
    if (!IsEncryptionText(text)) text = defaultEncryptionText();
    std::array<uint16_t, 53> record{};
    record[0] = kEncryptionTextLength;
    record[1] = RID_KEY_TEXT;
    bytes::packText(text.substr(0, kEncryptionTextChars), std::span(record).subspan(2));
    put(connection, record);
}

}  // namespace

void ReadDriverStatus(AdapterRecord* record) {
    if (!record) return;
    ProfileRecord& r = record->profile;
    if (!connectDriver(record)) {
        r.reachable = 0;
        r.channelMask = kChannelsWhenUnreachable;
        return;
    }
    r.reachable = 1;
    // Preset, so that a short or missing answer reads as every channel.
    std::array<uint16_t, 3> channels{2, RID_CHANNEL_LIST, kChannelsWhenUnreachable};
    const uint32_t got = appletRequests().getInfo(record->connection, channels);
    r.channelMask = (got == 0 && channels[0] >= 2) ? channels[2] : kChannelsWhenUnreachable;
    appletRequests().disconnect(record->connection);
}

int ApplyProfileToAdapter(AdapterRecord* record) {
    if (!record || !connectDriver(record)) return 0;
    DriverConnection* c = record->connection;
    const ProfileRecord& r = record->profile;
    putWord(c, RID_OWN_CHANNEL, r.OwnChannel);
    putWord(c, RID_PORT_TYPE, r.PortType);
    putWord(c, RID_SYSTEM_SCALE, r.SystemScale);
    putWord(c, RID_RTS_THRESHOLD, r.RTSThreshold);
    putWord(c, RID_POWER_MANAGEMENT, r.PMEnabled);
    putWord(c, RID_MICROWAVE_ROBUSTNESS, r.MicroWaveRobustness);
    putWord(c, RID_CREATE_IBSS, r.CreateIBSS);
    putNetworkName(c, RID_DESIRED_SSID, textOf(r.DesiredSSID));
    putNetworkName(c, RID_OWN_SSID, textOf(r.OwnSSID));
    putEncryption(c, textOf(r.Encryption));
    putWord(c, RID_AP_MODE, r.APMode == 1 ? 1 : 0);
    putWord(c, RID_DRIVER_ENABLE, r.DriverEnable);
    appletRequests().action(c, kActionApply);
    appletRequests().disconnect(c);
    return 1;
}

}  // namespace applet
