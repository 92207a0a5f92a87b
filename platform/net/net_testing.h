// Test hooks of the network stand-in: calls made to fail by name, and the
// sockets' state put back between tests.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win32/types.h"

namespace net {

// How WSAAsyncSelect's notices reach a window: the user-interface stand-in
// installs its PostMessage when it is loaded. False when it could not post.
using WindowPoster = bool (*)(win32::HWND window, win32::UINT message, uintptr_t wParam,
                              intptr_t lParam);
void setWindowPoster(WindowPoster poster);

namespace testing {

// Every later call of that name fails with error until cleared: WSAStartup
// (by default with WSASYSNOTREADY), socket, setsockopt, bind and sendto
// (by default WSAENOBUFS). False for another name.
bool failCall(std::string_view call, int error = 0);
void clearFailures();
// Closes every socket and forgets every WSAStartup.
void resetSockets();
int openSockets();

}  // namespace testing
}  // namespace net
