// The gateway modem's datagrams on UDP port 192, as bytes: the requests the
// monitor sends, and the two answers it reads, checked against the bytes
// that actually arrived. Integers on the wire are most significant first;
// a list entry is little-endian, as scanlist.txt keeps it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace monitor::modem {

inline constexpr uint16_t kPort = 192;
inline constexpr size_t kReceiveBytes = 1512;
inline constexpr size_t kDiscoveryBytes = 116;
inline constexpr size_t kRequestBytes = 256;

inline constexpr uint8_t kTypeDiscovery = 1, kTypeDisconnect = 6, kTypeConnect = 7, kTypeStatus = 8;

// One modem that answered a discovery request: 128 bytes in scanlist.txt.
struct ModemEntry {
    static constexpr size_t kBytes = 128, kAnswerBytes = 114;
    static constexpr size_t kAddressAt = 42, kNameAt = 46, kNameBytes = 36, kModelAt = 82,
                            kModelBytes = 7;

    std::array<uint8_t, kAnswerBytes> answer{};  // discovery answer bytes 2 to 115
    int32_t answered = 0;
    int32_t kind = 0;  // 1: the model reads "HB-4100", 2: another model
    int32_t time = 0;  // of the last answer, seconds since 1970

    uint32_t address() const;
    // Up to the first zero within the field, never past it.
    std::string name() const;
    std::string model() const;

    std::array<uint8_t, kBytes> bytes() const;
    static ModemEntry fromBytes(std::span<const uint8_t, kBytes> bytes);
};

inline constexpr char kModelHb4100[] = "HB-4100";
inline constexpr int kKindHb4100 = 1, kKindOther = 2;

std::vector<uint8_t> DiscoveryRequest();
std::vector<uint8_t> StatusRequest();
std::vector<uint8_t> DisconnectRequest();

// The entry a discovery answer makes, when it counts: 01 01, at least 116
// bytes, sent from the address it carries.
std::optional<ModemEntry> ReadDiscoveryAnswer(std::span<const uint8_t> datagram, uint32_t sender,
                                              int32_t now);

// What a status answer's items carry; an item that is absent or malformed
// leaves its field empty.
struct StatusItems {
    std::optional<int> state;  // 1 to 5, anything else 0
    std::optional<int> speed;
    std::optional<std::string> text;                    // at most 19 bytes
    std::array<std::optional<uint32_t>, 6> counters{};  // items 0x0321 to 0x0326
};
inline constexpr size_t kStatusTextChars = 19;
inline constexpr size_t kSpeedDigits = 11;

// Null unless the datagram is a status answer (08 02 and more). The walk
// stops at an item shorter than its header or running past the end.
std::optional<StatusItems> ReadStatusAnswer(std::span<const uint8_t> datagram);

// The connect request's optional input, as the dial settings record holds
// it: zero-terminated texts in fields of these sizes, addresses in host
// order.
struct ModemDialSettings {
    std::array<char, 33> phone1{}, phone2{}, user{};
    std::array<char, 66> password{};
    std::array<char, 262> scriptPath{};
    uint32_t address = 0, mask = 0, dns1 = 0, dns2 = 0;
    int dnsFlag = 0, addressFlag = 0, scriptFlag = 0;
};

// The connect request: the single byte 7 without settings; with them the
// items, the script steps from scriptText (the named file's text, when the
// script flag asks for it). Null when a text or the request would not fit.
std::optional<std::vector<uint8_t>> EncodeConnect(const ModemDialSettings* settings,
                                                  std::string_view scriptText = {});

// The script's steps alone; null when a text is over 63 bytes or a timeout
// is not a number from 0 to 63.
std::optional<std::vector<uint8_t>> EncodeScript(std::string_view scriptText, std::string_view user,
                                                 std::string_view password);

}  // namespace monitor::modem
