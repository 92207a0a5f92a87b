// WS2_32.DLL: Windows Sockets 2's module, present on 98 and later (on 95
// only where it was installed). The tools only look for it; its start-up
// and clean-up are the same sockets.
#include "platform/net/winsock.h"

#define WS2_EXPORT extern "C" __attribute__((visibility("default")))

WS2_EXPORT int WSAStartup(net::WORD version, net::WSADATA* data) {
    return net::WSAStartup(version, data);
}
WS2_EXPORT int WSACleanup() {
    return net::WSACleanup();
}
