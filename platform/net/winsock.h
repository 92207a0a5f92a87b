// Windows Sockets 1.1, datagrams only: what the tools call to talk UDP on
// the machine's network (network.h).
//
// Rules the callers may rely on:
// - SOCKET values are opaque tokens of the process, never host descriptors.
//   Every call but the byte-order and address helpers fails with
//   WSANOTINITIALISED (10093) until WSAStartup succeeded; the last
//   WSACleanup closes every socket still open.
// - A failing call returns SOCKET_ERROR (or INVALID_SOCKET) and sets the
//   thread's last error (the same value as win32::GetLastError), which
//   WSAGetLastError reads.
// - socket: AF_INET and SOCK_DGRAM only (10047 another family, 10044
//   another type). setsockopt: SOL_SOCKET with SO_REUSEADDR or SO_BROADCAST
//   (10042 others). bind: INADDR_ANY or one of the machine's addresses
//   (10049 else); an address and port taken without SO_REUSEADDR on both:
//   10048; port 0 picks one. An unbound socket binds to any address at its
//   first send.
// - sendto: a datagram of at most 65507 bytes (10040); to the machine's
//   subnet only (10051 else, and nothing is sent); a broadcast
//   (255.255.255.255 or the subnet's .255) needs SO_BROADCAST (10013);
//   without an adapter holding a lease there is no route (10051).
//   MSG_DONTROUTE is accepted. A port nobody bound drops the datagram.
// - recvfrom takes one datagram: a larger one gives its first len bytes and
//   WSAEMSGSIZE (10040), the rest is lost. A blocking socket waits on the
//   scheduler (a passive task); a non-blocking one with nothing waiting
//   fails with WSAEWOULDBLOCK (10035).
// - WSAAsyncSelect(FD_READ) makes the socket non-blocking and posts
//   message to the window (wParam the socket, lParam
//   WSAMAKESELECTREPLY(FD_READ, 0)) when a datagram waits and no such
//   notice is pending; a recvfrom that leaves one waiting posts again.
//   Events 0 ends the notices; so does closesocket.
// - Datagrams arrive on tasks of the scheduler that was current when the
//   socket was bound; none of the calls but a blocking recvfrom waits.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

namespace net {

using win32::DWORD;
using win32::HWND;
using win32::UINT;
using win32::WORD;

using SOCKET = uint32_t;
inline constexpr SOCKET INVALID_SOCKET = 0xFFFFFFFFu;
inline constexpr int SOCKET_ERROR = -1;
using u_short = uint16_t;
using u_long = uint32_t;

inline constexpr int AF_INET = 2;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int SOCK_DGRAM = 2;
inline constexpr int IPPROTO_UDP = 17;
inline constexpr int SOL_SOCKET = 0xFFFF;
inline constexpr int SO_REUSEADDR = 0x0004;
inline constexpr int SO_BROADCAST = 0x0020;
inline constexpr int MSG_DONTROUTE = 0x4;
inline constexpr long FD_READ = 0x01;

inline constexpr uint32_t INADDR_ANY = 0x00000000;
inline constexpr uint32_t INADDR_NONE = 0xFFFFFFFF;
inline constexpr uint32_t INADDR_BROADCAST = 0xFFFFFFFF;

// The error codes of Windows Sockets.
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSASYSNOTREADY = 10091;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;

inline constexpr int kMaxDatagram = 65507;

// Addresses in network byte order, as the structures carry them.
struct in_addr {
    uint32_t s_addr;
};
struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};
struct sockaddr_in {
    short sin_family;
    u_short sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16);

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    uint32_t lpVendorInfo;  // a 32-bit pointer field, always 0 here
};

constexpr WORD MAKEWORD(unsigned low, unsigned high) {
    return static_cast<WORD>((low & 0xFF) | ((high & 0xFF) << 8));
}
constexpr uint32_t WSAMAKESELECTREPLY(unsigned event, unsigned error) {
    return (event & 0xFFFF) | ((error & 0xFFFF) << 16);
}
constexpr unsigned WSAGETSELECTEVENT(uint32_t lParam) {
    return lParam & 0xFFFF;
}
constexpr unsigned WSAGETSELECTERROR(uint32_t lParam) {
    return lParam >> 16;
}

int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
int bind(SOCKET s, const sockaddr* address, int length);
int sendto(SOCKET s, const char* buffer, int length, int flags, const sockaddr* to, int toLength);
int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength);
int closesocket(SOCKET s);
int getsockname(SOCKET s, sockaddr* name, int* length);
int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events);

u_short htons(u_short v);
u_short ntohs(u_short v);
u_long htonl(u_long v);
u_long ntohl(u_long v);
// Dotted decimal (each part 0 to 255, four parts) to network order;
// INADDR_NONE for anything else.
u_long inet_addr(const char* text);
// A per-thread buffer, overwritten by the next call.
char* inet_ntoa(in_addr address);

}  // namespace net
