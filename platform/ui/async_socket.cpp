/*
 * Wraps a socket whose read notices arrive as window messages and end in a call of onReceive.
 * Loading the module gives the net layer a function that posts to the window queue; socket() then
 * opens the socket, makes the notice window on first use and directs the chosen events to it.
 * create() joins socket() and bind(), and socket_ is INVALID_SOCKET after close().
 */
#include "platform/ui/async_socket.h"

#include <cstring>

#include "platform/net/net_testing.h"
#include "platform/ui/framework.h"

namespace ui {

namespace {

// The message the notice window takes the sockets' notices as.
constexpr win32::UINT kSocketNotice = win32::WM_USER + 0x7A1;

// False tells the net layer that the notice could not be posted.
bool postNotice(win32::HWND window, win32::UINT message, uintptr_t wParam, intptr_t lParam) {
    return win32::PostMessage(window, message, static_cast<WPARAM>(wParam),
                              static_cast<LPARAM>(lParam)) != win32::FALSE;
}

// The sockets post through this module's queue once it is loaded.
const bool kPosterInstalled = (net::setWindowPoster(postNotice), true);

}  // namespace

// Receives the notices for one AsyncSocket, which owns it and so outlives the reference kept here.
class AsyncSocket::NoticeWindow : public Wnd {
  public:
    explicit NoticeWindow(AsyncSocket& owner) : owner_(owner) {
        onMessage(kSocketNotice, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
            // A notice may still be queued when its socket is closed or replaced, so one whose
            // handle is not the current socket is dropped. Events other than FD_READ are dropped
            // too, even if socket() was asked for them.
            if (static_cast<net::SOCKET>(wParam) == owner_.socket_ &&
                net::WSAGETSELECTEVENT(static_cast<uint32_t>(lParam)) == net::FD_READ)
                owner_.onReceive(
                    static_cast<int>(net::WSAGETSELECTERROR(static_cast<uint32_t>(lParam))));
            return 0;
        });
    }

  private:
    AsyncSocket& owner_;
};

AsyncSocket::AsyncSocket() = default;

// The socket is closed first, so that it is gone before the window its notices go to.
AsyncSocket::~AsyncSocket() {
    close();
    if (window_ && window_->hwnd()) window_->destroy();
}

bool AsyncSocket::create(unsigned port, int type, long events, const char* address) {
    return socket(type, events) && bind(port, address);
}

bool AsyncSocket::socket(int type, long events) {
    (void)kPosterInstalled;
    // An open socket is not replaced: it stays as it is and the caller must close() it first.
    if (socket_ != net::INVALID_SOCKET) {
        net::WSASetLastError(net::WSAEINVAL);
        return false;
    }
    const net::SOCKET s = net::socket(net::AF_INET, type, 0);
    if (s == net::INVALID_SOCKET) return false;
    // The window outlives close() and serves the next socket as well.
    if (!window_) {
        window_ = std::make_unique<NoticeWindow>(*this);
        if (!window_->create(nullptr, "socket notices", 0, 0, 0, 0, 0, nullptr)) {
            net::closesocket(s);
            window_.reset();
            net::WSASetLastError(net::WSAENOBUFS);
            return false;
        }
    }
    if (events && net::WSAAsyncSelect(s, window_->hwnd(), kSocketNotice, events) != 0) {
        // Kept aside because closesocket may change the last error, and the caller should see why
        // the selection failed.
        const int e = net::WSAGetLastError();
        net::closesocket(s);
        net::WSASetLastError(e);
        return false;
    }
    // Set only when everything has worked, so a failed call leaves the object without a socket.
    socket_ = s;
    return true;
}

bool AsyncSocket::bind(unsigned port, const char* address) {
    net::sockaddr_in a{};
    a.sin_family = net::AF_INET;
    a.sin_port = net::htons(static_cast<net::u_short>(port));
    a.sin_addr.s_addr = address ? net::inet_addr(address) : net::htonl(net::INADDR_ANY);
    if (address && a.sin_addr.s_addr == net::INADDR_NONE) {
        net::WSASetLastError(net::WSAEINVAL);
        return false;
    }
    if (net::bind(socket_, reinterpret_cast<const net::sockaddr*>(&a), sizeof a) == 0) return true;
    const int e = net::WSAGetLastError();
    close();
    net::WSASetLastError(e);
    return false;
}

bool AsyncSocket::setSockOpt(int name, const void* value, int length, int level) {
    return net::setsockopt(socket_, level, name, static_cast<const char*>(value), length) == 0;
}

// Without an address the data goes to the broadcast address, for which Winsock wants SO_BROADCAST
// set beforehand through setSockOpt.
int AsyncSocket::sendTo(const void* buffer, int length, unsigned port, const char* address,
                        int flags) {
    net::sockaddr_in a{};
    a.sin_family = net::AF_INET;
    a.sin_port = net::htons(static_cast<net::u_short>(port));
    a.sin_addr.s_addr = address ? net::inet_addr(address) : net::htonl(net::INADDR_BROADCAST);
    return net::sendto(socket_, static_cast<const char*>(buffer), length, flags,
                       reinterpret_cast<const net::sockaddr*>(&a), sizeof a);
}

int AsyncSocket::receiveFrom(void* buffer, int length, std::string& address, unsigned& port,
                             int flags) {
    net::sockaddr_in from{};
    int fromLength = sizeof from;
    const int n = net::recvfrom(socket_, static_cast<char*>(buffer), length, flags,
                                reinterpret_cast<net::sockaddr*>(&from), &fromLength);
    // WSAEMSGSIZE means the datagram was longer than the buffer; its sender is known all the same
    // and is passed on, though the result is still SOCKET_ERROR. After other errors address and
    // port keep their old values.
    if (n != net::SOCKET_ERROR || net::WSAGetLastError() == net::WSAEMSGSIZE) {
        address = net::inet_ntoa(from.sin_addr);
        port = net::ntohs(from.sin_port);
    }
    return n;
}

// May be called again without effect, as the destructor does after a failed bind() has already
// closed the socket.
void AsyncSocket::close() {
    if (socket_ == net::INVALID_SOCKET) return;
    net::closesocket(socket_);
    socket_ = net::INVALID_SOCKET;
}

}  // namespace ui
