// The framework's asynchronous socket: a datagram socket whose readable
// notices arrive as messages on a hidden window of the user-interface task,
// so that onReceive runs from whatever message loop is pumping, modal ones
// included.
//
// Rules the callers may rely on:
// - create() is socket(), then FD_READ notices, then bind(); each step's
//   failure leaves the Windows Sockets error in WSAGetLastError and the
//   object without a socket. socket() and bind() are the two halves, for a
//   caller that sets options in between.
// - sendTo without an address sends to the broadcast address.
// - onReceive(error) runs once per notice (error 0); it should read one
//   datagram with receiveFrom. close() (and the destructor) ends the
//   notices; a notice still queued then does nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/net/winsock.h"

namespace ui {

class AsyncSocket {
  public:
    AsyncSocket();
    virtual ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    bool create(unsigned port = 0, int type = net::SOCK_DGRAM, long events = net::FD_READ,
                const char* address = nullptr);
    bool socket(int type = net::SOCK_DGRAM, long events = net::FD_READ);
    bool bind(unsigned port, const char* address = nullptr);
    bool setSockOpt(int name, const void* value, int length, int level = net::SOL_SOCKET);
    // The bytes sent, or SOCKET_ERROR.
    int sendTo(const void* buffer, int length, unsigned port, const char* address = nullptr,
               int flags = 0);
    // The bytes received, or SOCKET_ERROR; address and port of the sender.
    int receiveFrom(void* buffer, int length, std::string& address, unsigned& port, int flags = 0);
    void close();
    net::SOCKET handle() const { return socket_; }

  protected:
    virtual void onReceive(int error) {}

  private:
    class NoticeWindow;
    net::SOCKET socket_ = net::INVALID_SOCKET;
    std::unique_ptr<NoticeWindow> window_;
};

}  // namespace ui
