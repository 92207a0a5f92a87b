// Datagrams from any sender at the monitor's modem socket: the list stays
// within 20 modems that each answered from their own address, the state
// within 0 to 5 and the texts within their fields. Input: datagrams of a
// sender byte (0 the current modem, else another host), a length byte and
// its bytes.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "monitor/modem/modem_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint32_t kModem = 0x7F000001;
    monitor::modem::CModemSocket socket("", [] { return 1; });
    socket.currentModemAddress = kModem;
    socket.BeginNameSearch("HB-Gateway");
    FuzzInput in({data, size});
    std::set<uint32_t> senders;
    while (!in.empty()) {
        const uint8_t who = in.byte();
        const uint32_t sender = who == 0 ? kModem : kModem + who;
        senders.insert(sender);
        std::vector<uint8_t> datagram(size_t{in.byte()} * 8 + in.byte());
        for (uint8_t& b : datagram) b = in.byte();
        socket.HandleDatagram(datagram, sender);
    }
    if (socket.list.count() > monitor::modem::kListEntries) std::abort();
    for (size_t i = 0; i < socket.list.count(); ++i) {
        const auto& e = socket.list.entry(i);
        if (!senders.count(e.address()) || e.name().size() > 36 || e.answered != 1) std::abort();
    }
    if (socket.modemState < 0 || socket.modemState > 5) std::abort();
    if (socket.statusText.size() > monitor::modem::kStatusTextChars || socket.modemSpeed < 0)
        std::abort();
    return 0;
}
