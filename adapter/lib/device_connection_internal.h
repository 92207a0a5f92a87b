// What the connection's parts share and no tool calls.
#pragma once

struct DriverConnection;

// The connect through the handshake request, counted when the driver
// accepted it. False when the device-control call failed (the handshake's
// status then reads UIL_ERR_NO_DRV).
bool sendHandshakeConnect(DriverConnection* connection);
// Closes the device and removes a DOS device name this connection defined.
void closeDevice(DriverConnection* connection);
