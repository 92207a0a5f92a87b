// The monitor's side of the gateway modem: one datagram socket on any local
// port, the discovery broadcasts of the access point's name search, the
// requests to one modem, the answers it takes, and the list of modems that
// answered.
//
// Rules the callers may rely on:
// - Only Discover broadcasts. A request for index -1 goes to
//   currentModemAddress, for 0 to count-1 to that entry; without an address
//   nothing is sent, and connect and disconnect then set socketError
//   WSAEDESTADDRREQ.
// - A discovery answer counts only from the address it carries; a status
//   answer only from currentModemAddress. A datagram cut by the read
//   (over kReceiveBytes) is dropped.
// - The dial settings carry the password in clear, as the modem wants it:
//   they go to one modem only and are never logged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "monitor/modem/modem_list.h"
#include "monitor/modem/modem_protocol.h"
#include "platform/ui/async_socket.h"

namespace monitor::modem {

inline constexpr int WSAEDESTADDRREQ = 10039;

class CModemSocket : public ui::AsyncSocket {
  public:
    using Clock = std::function<int32_t()>;
    // The list's file, and the clock of the answers' time stamps.
    CModemSocket(std::string scanListPath, Clock now);

    // The socket made, with address reuse, bound to any port, broadcast on;
    // false with socketError set.
    bool Create();

    void SendRequest(std::span<const uint8_t> datagram, uint32_t address);
    void Discover(const std::string& name);
    void RequestConnect(int index, const ModemDialSettings* settings);
    void RequestDisconnect(int index);
    void RequestStatus(int index);

    void LoadModemList() { list.Load(scanListPath_); }
    void SaveModemList() { list.Save(scanListPath_); }
    int FindModemKind(const std::string& name) const { return list.FindModemKind(name); }

    void BeginNameSearch(const std::string& name);
    int IsNameFound(const std::string& name);
    int SearchStep(const std::string& name, int seen);

    // One datagram as it came, from sender (host order).
    void HandleDatagram(std::span<const uint8_t> datagram, uint32_t sender);

    std::string searchName;
    int modemSpeed = 0;
    uint32_t lastDestination = 0;
    uint32_t currentModemAddress = 0;
    int modemState = 0;
    int socketError = 0;
    ModemList list;
    std::array<uint32_t, 6> counters{};
    std::string statusText;
    int nameFound = 0;
    int searchCountdown = 0;

  protected:
    void onReceive(int error) override;

  private:
    static constexpr size_t kSearchNameChars = 39;
    // 0 when index names no address.
    uint32_t destination(int index) const;
    void setSearchName(const std::string& name);

    std::string scanListPath_;
    Clock now_;
};

}  // namespace monitor::modem
