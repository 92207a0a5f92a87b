// The bridge controller's firmware and its load at start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/usb/device.h"

inline constexpr size_t kBridgeImageLength = 6976;
inline constexpr uint16_t kBridgeResidentStart = 256;
inline constexpr uint16_t kBridgeResidentMax = 512;
inline constexpr uint16_t kBridgeHighMemory = 8192;
inline constexpr size_t kBridgeScratchOffset = 4252;  // cleared before each load
inline constexpr uint16_t kBridgeResetRegister = 0x7F92;
inline constexpr int kBridgeLoadTries = 5;

// The image the driver holds, loaded from address 0; a first byte of 0xFF
// means the driver holds none. The driver changes it while it loads.
std::span<uint8_t> USBBridgeImage();
// Replaces the image the driver holds (an empty span: back to the built-in
// one). For a driver built with another image, and for tests.
void USBUseBridgeImage(std::span<uint8_t> image);

// Loads the bridge firmware: the resident-region descriptor decides between
// a full and a partial load; each region is tried up to five times with the
// bridge processor held in reset. Passive level.
kern::NTSTATUS USBLoadBridgeFirmware(USBDevice* device);
