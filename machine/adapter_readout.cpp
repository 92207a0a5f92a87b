#include "machine/adapter_readout.h"

#include <algorithm>
#include <cstdio>

#include "adapter/lib/driver_connection.h"
#include "base/words.h"

namespace machine {

namespace {

// A counted string record holds up to 32 bytes after its count word.
constexpr size_t kSsidBytes = 32;

std::string macText(const std::array<uint8_t, 6>& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

std::string resultText(uint32_t status) {
    return "failed (" + std::to_string(status) + ")";
}

}  // namespace

uint32_t getRecord(uint16_t type, std::span<uint16_t> value) {
    std::vector<uint16_t> ltv(value.size() + 2, 0);
    ltv[0] = static_cast<uint16_t>(value.size() + 1);
    ltv[1] = type;
    const uint32_t status = uil_get_info(ltv);
    if (status == UIL_SUCCESS) std::copy(ltv.begin() + 2, ltv.end(), value.begin());
    return status;
}

uint32_t putRecord(uint16_t type, std::span<const uint16_t> value) {
    std::vector<uint16_t> ltv{static_cast<uint16_t>(value.size() + 1), type};
    ltv.insert(ltv.end(), value.begin(), value.end());
    return uil_put_info(ltv);
}

std::string countedText(std::span<const uint16_t> value) {
    if (value.empty()) return {};
    const size_t n = std::min<size_t>(value[0], 2 * (value.size() - 1));
    std::string text(n, '\0');
    bytes::unpackWords(value.subspan(1), {reinterpret_cast<uint8_t*>(text.data()), n});
    return text;
}

std::vector<uint16_t> countedWords(std::string_view text, size_t capacity) {
    const size_t n = std::min(text.size(), capacity);
    std::vector<uint16_t> words(1 + (capacity + 1) / 2, 0);
    words[0] = static_cast<uint16_t>(n);
    bytes::packWords({reinterpret_cast<const uint8_t*>(text.data()), n},
                     std::span(words).subspan(1));
    return words;
}

void readAdapterRecords(AdapterReadout& r) {
    std::array<uint16_t, 3> mac{};
    r.macStatus = getRecord(RID_OWN_MAC_ADDRESS, mac);
    bytes::unpackWords(mac, r.mac);
    r.identityStatus = getRecord(RID_DRV_IDENTITY, r.identity);
    std::array<uint16_t, 1> port{};
    r.portStatusStatus = getRecord(RID_PORT_STATUS, port);
    r.portStatus = port[0];
    std::vector<uint16_t> ssid(1 + kSsidBytes / 2, 0);
    r.ssidStatus = getRecord(RID_CURRENT_SSID, ssid);
    r.ssid = countedText(ssid);
}

AdapterReadout readAdapter(std::string_view productCode) {
    AdapterReadout r;
    r.connect = uil_connect(productCode);
    if (r.connect != UIL_SUCCESS) return r;
    readAdapterRecords(r);
    r.disconnect = uil_disconnect();
    return r;
}

std::string portStatusText(uint16_t status) {
    switch (status) {
        case 1:
            return "disabled";
        case 2:
            return "searching";
        case 3:
            return "ad-hoc";
        case 4:
            return "joined";
        case 5:
            return "out of range";
        default:
            return "state " + std::to_string(status);
    }
}

std::vector<std::string> describeReadout(const AdapterReadout& r) {
    if (r.connect != UIL_SUCCESS) return {"connect to the driver " + resultText(r.connect)};
    std::vector<std::string> lines;
    lines.push_back("MAC address  " +
                    (r.macStatus == UIL_SUCCESS ? macText(r.mac) : resultText(r.macStatus)));
    lines.push_back("driver       " +
                    (r.identityStatus == UIL_SUCCESS
                         ? "component " + std::to_string(r.identity[0]) + ", variant " +
                               std::to_string(r.identity[1]) + ", version " +
                               std::to_string(r.identity[2]) + "." + std::to_string(r.identity[3])
                         : resultText(r.identityStatus)));
    std::string link = r.portStatusStatus == UIL_SUCCESS ? portStatusText(r.portStatus)
                                                         : resultText(r.portStatusStatus);
    if (r.portStatusStatus == UIL_SUCCESS && r.ssidStatus == UIL_SUCCESS && !r.ssid.empty())
        link += " \"" + r.ssid + "\"";
    lines.push_back("link         " + link);
    return lines;
}

}  // namespace machine
