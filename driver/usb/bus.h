// The USB bus requests of the device: standard and vendor control requests,
// interface features and pipe resets, and the bulk and interrupt transfers
// that the transport runs on each message's own packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/usb/device.h"

// Vendor requests of the bridge's boot loader and firmware.
inline constexpr uint8_t kVendorWriteMemory = 0xA0;  // memory below 8192; also the reset register
inline constexpr uint8_t kVendorWriteHighMemory = 0xA3;  // memory from 8192 up
inline constexpr uint8_t kVendorBridgeStarted = 0xAA;    // the bridge firmware is in place
inline constexpr uint8_t kVendorRetireTimeout = 0xAC;

// Interface features.
inline constexpr uint16_t kFeaturePowerSaveOff = 2;
inline constexpr uint16_t kFeaturePowerSaveOn = 3;
inline constexpr uint16_t kFeatureBeforeSuspend = 4;

// Vendor descriptor types read at start.
inline constexpr uint8_t kDescriptorResidentRegion = 0x41;
inline constexpr uint8_t kDescriptorBoardInfo = 0x42;

// Synchronous requests: passive level only.
// GET_DESCRIPTOR from the device, language 0; *returned gets the bytes the
// device sent.
kern::NTSTATUS USBGetDescriptor(USBDevice* device, uint8_t type, uint8_t index, void* buffer,
                                uint32_t length, uint32_t* returned);
// A vendor request to the device, host to device, with at most 64 bytes.
kern::NTSTATUS USBVendorRequest(USBDevice* device, uint8_t request, uint16_t value, uint16_t index,
                                std::span<const uint8_t> data = {});
// Writes bytes to bridge memory in 64-byte pieces with the request given.
kern::NTSTATUS USBWriteMemory(USBDevice* device, uint8_t request, uint16_t address,
                              std::span<const uint8_t> data);

// Asynchronous requests, any level up to dispatch; the request block and
// packet are freed by their completion.
// SET_FEATURE to interface 0; the completion's status is not looked at.
kern::NTSTATUS USBInterfaceFeature(USBDevice* device, uint16_t selector);
using USBResetDone = void (*)(USBDevice* device, kern::NTSTATUS status);
// Resets the pipe and clears its stall; done gets the final status (also
// when the request could not be sent).
kern::NTSTATUS USBResetPipe(USBDevice* device, kern::USBD_PIPE_HANDLE pipe, USBResetDone done);

// Transfers on a message's own packet; the completion runs with the
// message's status, USB status and bytes transferred (also when the transfer
// could not be sent). Any level up to dispatch.
// 2048 bytes into the wire header area, short transfers allowed.
void USBSubmitBulkRead(USBDevice* device, USBMessage* message, USBCompletion done);
// 5 bytes into the payload area, short transfers allowed.
void USBSubmitInterruptRead(USBDevice* device, USBMessage* message, USBCompletion done);
// length bytes from the wire header, with a one-shot time-out: when it
// fires first the write is cancelled and completes with STATUS_IO_TIMEOUT.
void USBSubmitBulkWrite(USBDevice* device, USBMessage* message, uint32_t length, uint32_t timeoutMs,
                        USBCompletion done);
