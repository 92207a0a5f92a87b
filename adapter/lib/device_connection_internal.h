// What the connection's parts share and no tool calls.
#pragma once

#include "platform/win32/types.h"

struct DriverConnection;

// Another tool holds the driver's connection (68): it lets go soon, so the
// open and the connect try again this many times, this far apart.
inline constexpr int kInUseTries = 10;
inline constexpr win32::DWORD kInUseRetryMs = 100;

// The connect through the handshake request, counted when the driver
// accepted it. False when the device-control call failed (the handshake's
// status then reads UIL_ERR_NO_DRV).
bool sendHandshakeConnect(DriverConnection* connection);
// Closes the device and removes a DOS device name this connection defined.
void closeDevice(DriverConnection* connection);
