/*
 * Sends the gateway modem's requests as datagrams and turns the answers into public state. The
 * request methods pick an address through destination(), build the bytes and end in SendRequest,
 * which leaves its result in socketError. Answers arrive in onReceive and go to HandleDatagram,
 * which feeds the list and the name search, or the status fields when currentModemAddress sent
 * them. Create must succeed before anything can be sent, and BeginNameSearch must come before the
 * SearchStep calls it counts.
 */
#include "monitor/modem/modem_socket.h"

#include <cstdio>
#include <vector>

#include "base/fixed_text.h"
#include "platform/net/winsock.h"
#include "platform/win32/crt_file.h"

namespace monitor::modem {

namespace {

constexpr int kSearchSteps = 9;
constexpr size_t kScriptFileBytes = 64 * 1024;

// Errors of a modem that is away, not of the monitor's own doing.
bool unreachable(int error) {
    return error == net::WSAENETUNREACH || error == net::WSAETIMEDOUT ||
           error == net::WSAEHOSTDOWN || error == net::WSAEHOSTUNREACH;
}

std::string dottedText(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

// The dial script's text; empty when the file cannot be read. More than a
// request can carry is of no use, so the read is bounded.
std::string readScript(std::string_view path) {
    std::string text;
    FILE* f = win32::openCrtFile(std::string(path).c_str(), "r");
    if (!f) return text;
    char buffer[4096];
    size_t n = 0;
    // The bound is tested before each read: sixteen full buffers of 4096 reach 65536 and end the
    // loop.
    while (text.size() < kScriptFileBytes && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

}  // namespace

CModemSocket::CModemSocket(std::string scanListPath, Clock now)
    : scanListPath_(std::move(scanListPath)), now_(std::move(now)) {}

bool CModemSocket::Create() {
    const int on = 1;
    // Address reuse has an effect on the bind only when it is set before it.
    const bool made = socket() && setSockOpt(net::SO_REUSEADDR, &on, sizeof on) && bind(0) &&
                      setSockOpt(net::SO_BROADCAST, &on, sizeof on);
    // The error is read before close(), whose own calls could replace the thread's last error.
    socketError = made ? 0 : net::WSAGetLastError();
    if (!made) close();
    return made;
}

void CModemSocket::SendRequest(std::span<const uint8_t> datagram, uint32_t address) {
    socketError = 0;
    lastDestination = address;
    const std::string to = dottedText(address);
    const int sent = sendTo(datagram.data(), static_cast<int>(datagram.size()), kPort,
                            address ? to.c_str() : nullptr, net::MSG_DONTROUTE);
    if (sent == net::SOCKET_ERROR) {
        const int error = net::WSAGetLastError();
        // A modem that is away leaves socketError at 0, so callers see no failure; other errors
        // are kept.
        if (!unreachable(error)) socketError = error;
    }
}

void CModemSocket::setSearchName(const std::string& name) {
    // Without a zero in the name find() gives npos, and the limit of 39 characters decides.
    searchName = name.substr(0, std::min(name.find('\0'), kSearchNameChars));
}

void CModemSocket::Discover(const std::string& name) {
    setSearchName(name);
    SendRequest(DiscoveryRequest(), 0);
}

uint32_t CModemSocket::destination(int index) const {
    if (index == -1) return currentModemAddress;
    if (index >= 0 && static_cast<size_t>(index) < list.count())
        return list.entry(static_cast<size_t>(index)).address();
    return 0;
}

void CModemSocket::RequestConnect(int index, const ModemDialSettings* settings) {
    const uint32_t to = destination(index);
    // 0 stands for an index outside the list as well as for a currentModemAddress not yet set.
    if (!to) {
        socketError = WSAEDESTADDRREQ;
        return;
    }
    std::string script;
    // An unreadable file gives an empty text, and the request is still encoded.
    if (settings && settings->scriptFlag == 1 && !textOf(settings->scriptPath).empty())
        script = readScript(textOf(settings->scriptPath));
    const auto request = EncodeConnect(settings, script);
    if (!request) {
        socketError = net::WSAEMSGSIZE;
        return;
    }
    SendRequest(*request, to);
}

void CModemSocket::RequestDisconnect(int index) {
    const uint32_t to = destination(index);
    if (!to) {
        socketError = WSAEDESTADDRREQ;
        return;
    }
    SendRequest(DisconnectRequest(), to);
}

void CModemSocket::RequestStatus(int index) {
    if (const uint32_t to = destination(index)) SendRequest(StatusRequest(), to);
}

void CModemSocket::BeginNameSearch(const std::string& name) {
    setSearchName(name);
    searchCountdown = kSearchSteps;
    nameFound = 0;
}

int CModemSocket::IsNameFound(const std::string& name) {
    setSearchName(name);
    return nameFound;
}

int CModemSocket::SearchStep(const std::string& name, int seen) {
    setSearchName(name);
    if (searchCountdown > 0) --searchCountdown;
    if (searchCountdown == 0) return 1;
    // From 9 the countdown reads 8, 5 and 2 on the first, fourth and seventh calls, which
    // broadcast if seen is 1; the ninth reaches 0 and returns 1. A found name also ends in 1, so
    // IsNameFound has to tell the two apart.
    if (searchCountdown % 3 == 2 && seen == 1) Discover(searchName);
    return 0;
}

void CModemSocket::HandleDatagram(std::span<const uint8_t> datagram, uint32_t sender) {
    if (auto entry = ReadDiscoveryAnswer(datagram, sender, now_())) {
        list.Update(*entry);
        if (entry->name() == searchName) {
            nameFound = 1;
            // Makes the next SearchStep return 1 without another broadcast.
            searchCountdown = 0;
        }
        return;
    }
    // currentModemAddress starts at 0, so a sender of 0 would otherwise match it before a modem is
    // chosen.
    if (sender == 0 || sender != currentModemAddress) return;
    const auto items = ReadStatusAnswer(datagram);
    if (!items) return;
    // An item absent from this answer leaves the value of an earlier one standing.
    if (items->state) modemState = *items->state;
    if (items->speed) modemSpeed = *items->speed;
    if (items->text) statusText = *items->text;
    for (size_t i = 0; i < counters.size(); ++i)
        if (items->counters[i]) counters[i] = *items->counters[i];
}

void CModemSocket::onReceive(int) {
    std::vector<uint8_t> buffer(kReceiveBytes);
    std::string address;
    unsigned port = 0;
    const int n = receiveFrom(buffer.data(), static_cast<int>(buffer.size()), address, port);
    // A cut datagram's tail could read as a wrong item.
    if (n == net::SOCKET_ERROR || n <= 0) return;
    // inet_addr gives network order, while the entries and currentModemAddress are compared in
    // host order.
    const uint32_t sender = net::ntohl(net::inet_addr(address.c_str()));
    HandleDatagram(std::span(buffer).first(static_cast<size_t>(n)), sender);
}

}  // namespace monitor::modem
