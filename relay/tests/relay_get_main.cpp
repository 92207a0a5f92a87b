// relay-get: a tool process of a 98 or ME machine that opens the relay as
// the tools do, connects, gets one record and prints what came back:
//
//   relay-get [TYPE LENGTH]          (default: 0xFC01 4, the MAC address)
//   opened <device name>
//   connect <ok 0|1> <error> <status> <bytes returned>
//   get <ok 0|1> <error> <status> <bytes returned> <data bytes, hex>
//
// Exit 0 when everything answered, 1 when the relay did not open or a call
// failed, 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "adapter/shared/record_types.h"
#include "relay/tests/relay_tool.h"

using relaytest::RelayTool;
using relaytest::ToolCall;

namespace {

bool number(const char* text, unsigned long limit, unsigned long& out) {
    char* end = nullptr;
    out = std::strtoul(text, &end, 0);
    return end != text && *end == '\0' && out <= limit;
}

void print(const char* what, const ToolCall& c, size_t dataBytes) {
    std::printf("%s %d %u %u %u", what, c.ok ? 1 : 0, unsigned(c.error), unsigned(c.request.status),
                unsigned(c.bytesReturned));
    if (dataBytes) std::printf(" ");
    for (size_t i = 0; i < dataBytes && i < c.request.data.size(); ++i)
        std::printf("%02x", c.request.data[i]);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long type = RID_OWN_MAC_ADDRESS, length = 4;
    if (argc != 1 && (argc != 3 || !number(argv[1], 0xFFFF, type) ||
                      !number(argv[2], 4097, length) || length == 0)) {
        std::fprintf(stderr, "usage: relay-get [TYPE LENGTH]\n");
        return 2;
    }
    RelayTool tool;
    if (!tool.open()) {
        std::printf("open failed %u\n", unsigned(tool.openError()));
        return 1;
    }
    std::printf("opened %s\n", tool.openedName().c_str());
    const ToolCall connected = tool.connect();
    print("connect", connected, 0);
    if (!connected.ok || connected.request.status != UIL_SUCCESS) return 1;
    const ToolCall got = tool.get(connected.request.handle, uint16_t(type), uint16_t(length));
    print("get", got, got.ok ? 2 * (length - 1) : 0);
    tool.send(relaytest::toolRequest(UIL_FUNC_DISCONNECT, connected.request.handle));
    return got.ok && got.request.status == UIL_SUCCESS ? 0 : 1;
}
