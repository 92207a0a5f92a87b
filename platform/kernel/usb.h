// The USB bus driver's side of the driver's calls: USB request blocks
// (URBs) sent in IRPs with IOCTL_INTERNAL_USB_SUBMIT_URB to the bus's device
// object for the port, the USBD status values, descriptor decoding, the
// configuration-descriptor parser and the select-configuration builder.
//
// Rules the driver may rely on:
// - A URB travels in an IRP (wdm.h): stack location Parameters.Others.
//   Argument1 holds it, MajorFunction IRP_MJ_INTERNAL_DEVICE_CONTROL, code
//   IOCTL_INTERNAL_USB_SUBMIT_URB. The IRP completes exactly once, at
//   dispatch level, possibly inside IoCallDriver; the URB's Hdr.Status then
//   holds the USBD status and the IRP's IoStatus.Status the NT status.
// - Control requests (descriptors, vendor requests, features, select
//   configuration, pipe reset) are answered by the device at once; bulk and
//   interrupt transfers complete when the device answers, or on cancel.
// - The synchronous form (IoBuildDeviceIoControlRequest and a wait on its
//   event) is for passive level only.
// - Bulk and interrupt transfers on one pipe complete in submission order.
//   An IN transfer without USBD_SHORT_TRANSFER_OK that gets fewer bytes than
//   asked fails with USBD_STATUS_ERROR_SHORT_TRANSFER; with it a short
//   transfer is a success. TransferBufferLength holds the bytes moved.
//   A transfer longer than the pipe's MaximumTransferSize fails with
//   USBD_STATUS_INVALID_PARAMETER before it reaches the device.
// - A stall halts the endpoint: the transfer fails with
//   USBD_STATUS_STALL_PID and later ones with USBD_STATUS_ENDPOINT_HALTED
//   until a URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL on that pipe.
// - USBD statuses come in two error classes: top two bits 11 (the endpoint
//   is halted or the device failed: USBD_HALTED) and top bits 10 (the request
//   failed, the pipe is fine). USBD_ERROR is true for both.
// - When the device is unplugged, every transfer outstanding and every
//   later URB fails with STATUS_DEVICE_NOT_CONNECTED and
//   USBD_STATUS_DEV_NOT_RESPONDING; pipe handles become invalid.
// - Descriptors arrive as the device sent them; decode them with the
//   functions below, which check every length against the bytes there.
#pragma once

#include <cstdint>
#include <span>

#include "platform/kernel/wdm.h"

namespace kern {

using USBD_STATUS = LONG;
constexpr USBD_STATUS usbdStatus(uint32_t v) {
    return static_cast<USBD_STATUS>(v);
}
constexpr bool USBD_SUCCESS(USBD_STATUS s) {
    return (uint32_t(s) >> 30) <= 1;
}
constexpr bool USBD_ERROR(USBD_STATUS s) {
    return (uint32_t(s) >> 30) >= 2;
}
constexpr bool USBD_HALTED(USBD_STATUS s) {
    return (uint32_t(s) >> 30) == 3;
}

inline constexpr USBD_STATUS USBD_STATUS_SUCCESS = 0;
inline constexpr USBD_STATUS USBD_STATUS_PENDING = usbdStatus(0x40000000);
inline constexpr USBD_STATUS USBD_STATUS_CANCELED = usbdStatus(0x00010000);
// Halted class (11).
inline constexpr USBD_STATUS USBD_STATUS_CRC = usbdStatus(0xC0000001);
inline constexpr USBD_STATUS USBD_STATUS_STALL_PID = usbdStatus(0xC0000004);
inline constexpr USBD_STATUS USBD_STATUS_DEV_NOT_RESPONDING = usbdStatus(0xC0000005);
inline constexpr USBD_STATUS USBD_STATUS_DATA_OVERRUN = usbdStatus(0xC0000008);
inline constexpr USBD_STATUS USBD_STATUS_BUFFER_OVERRUN = usbdStatus(0xC000000C);
inline constexpr USBD_STATUS USBD_STATUS_ENDPOINT_HALTED = usbdStatus(0xC0000030);
// Error class (10).
inline constexpr USBD_STATUS USBD_STATUS_NO_MEMORY = usbdStatus(0x80000100);
inline constexpr USBD_STATUS USBD_STATUS_INVALID_URB_FUNCTION = usbdStatus(0x80000200);
inline constexpr USBD_STATUS USBD_STATUS_INVALID_PARAMETER = usbdStatus(0x80000300);
inline constexpr USBD_STATUS USBD_STATUS_REQUEST_FAILED = usbdStatus(0x80000500);
inline constexpr USBD_STATUS USBD_STATUS_INVALID_PIPE_HANDLE = usbdStatus(0x80000600);
inline constexpr USBD_STATUS USBD_STATUS_ERROR_SHORT_TRANSFER = usbdStatus(0x80000900);

// ---- Descriptors (decoded copies; the wire form is little-endian bytes)

inline constexpr UCHAR USB_DEVICE_DESCRIPTOR_TYPE = 1;
inline constexpr UCHAR USB_CONFIGURATION_DESCRIPTOR_TYPE = 2;
inline constexpr UCHAR USB_STRING_DESCRIPTOR_TYPE = 3;
inline constexpr UCHAR USB_INTERFACE_DESCRIPTOR_TYPE = 4;
inline constexpr UCHAR USB_ENDPOINT_DESCRIPTOR_TYPE = 5;

struct USB_DEVICE_DESCRIPTOR {
    UCHAR bLength, bDescriptorType;
    USHORT bcdUSB;
    UCHAR bDeviceClass, bDeviceSubClass, bDeviceProtocol, bMaxPacketSize0;
    USHORT idVendor, idProduct, bcdDevice;
    UCHAR iManufacturer, iProduct, iSerialNumber, bNumConfigurations;
};
struct USB_CONFIGURATION_DESCRIPTOR {
    UCHAR bLength, bDescriptorType;
    USHORT wTotalLength;
    UCHAR bNumInterfaces, bConfigurationValue, iConfiguration, bmAttributes, MaxPower;
};
struct USB_INTERFACE_DESCRIPTOR {
    UCHAR bLength, bDescriptorType, bInterfaceNumber, bAlternateSetting, bNumEndpoints;
    UCHAR bInterfaceClass, bInterfaceSubClass, bInterfaceProtocol, iInterface;
};
struct USB_ENDPOINT_DESCRIPTOR {
    UCHAR bLength, bDescriptorType, bEndpointAddress, bmAttributes;
    USHORT wMaxPacketSize;
    UCHAR bInterval;
};
inline constexpr size_t kUsbDeviceDescriptorSize = 18;
inline constexpr size_t kUsbConfigurationDescriptorSize = 9;
inline constexpr size_t kUsbInterfaceDescriptorSize = 9;
inline constexpr size_t kUsbEndpointDescriptorSize = 7;

// False when the bytes are too short or the header is not of that type.
bool UsbDecodeDeviceDescriptor(std::span<const UCHAR> bytes, USB_DEVICE_DESCRIPTOR* out);
bool UsbDecodeConfigurationDescriptor(std::span<const UCHAR> bytes,
                                      USB_CONFIGURATION_DESCRIPTOR* out);
// A string descriptor's UTF-16 characters: at most capacity characters are
// stored (no terminator); returns the count, bounded by bLength and by the
// bytes there; -1 when the header is not a string descriptor.
int UsbDecodeStringDescriptor(std::span<const UCHAR> bytes, WCHAR* out, int capacity);

// The first interface descriptor at or after byte offset start of the
// configuration descriptor that matches every argument not -1. Returns its
// byte offset (and the decoded descriptor), or -1. Only descriptors that lie
// wholly inside the bytes and inside wTotalLength are looked at.
LONG USBD_ParseConfigurationDescriptorEx(std::span<const UCHAR> configuration, LONG start,
                                         LONG interfaceNumber, LONG alternateSetting,
                                         LONG interfaceClass, LONG interfaceSubClass,
                                         LONG interfaceProtocol, USB_INTERFACE_DESCRIPTOR* found);

// ---- Pipes and interfaces

using USBD_PIPE_HANDLE = void*;
using USBD_CONFIGURATION_HANDLE = void*;
using USBD_INTERFACE_HANDLE = void*;

enum USBD_PIPE_TYPE {
    UsbdPipeTypeControl = 0,
    UsbdPipeTypeIsochronous = 1,
    UsbdPipeTypeBulk = 2,
    UsbdPipeTypeInterrupt = 3
};

inline constexpr ULONG USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE = 4096;
inline constexpr int USBD_MAX_PIPES = 32;
inline constexpr int USBD_MAX_INTERFACES = 4;

// Filled by the bus at select configuration (the driver may set
// MaximumTransferSize before).
// (MaximumTransferSize 0 means USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE.)
struct USBD_PIPE_INFORMATION {
    USHORT MaximumPacketSize;
    UCHAR EndpointAddress;  // bit 7 set for IN
    UCHAR Interval;
    USBD_PIPE_TYPE PipeType;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG MaximumTransferSize;
    ULONG PipeFlags;
};
inline bool USB_ENDPOINT_DIRECTION_IN(UCHAR address) {
    return (address & 0x80) != 0;
}

struct USBD_INTERFACE_INFORMATION {
    USHORT Length;
    UCHAR InterfaceNumber;
    UCHAR AlternateSetting;
    UCHAR Class, SubClass, Protocol, Reserved;
    USBD_INTERFACE_HANDLE InterfaceHandle;
    ULONG NumberOfPipes;
    USBD_PIPE_INFORMATION Pipes[USBD_MAX_PIPES];
};

// ---- URBs

inline constexpr USHORT URB_FUNCTION_SELECT_CONFIGURATION = 0x0000;
inline constexpr USHORT URB_FUNCTION_ABORT_PIPE = 0x0002;
inline constexpr USHORT URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER = 0x0009;
inline constexpr USHORT URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE = 0x000B;
inline constexpr USHORT URB_FUNCTION_SET_FEATURE_TO_DEVICE = 0x000D;
inline constexpr USHORT URB_FUNCTION_SET_FEATURE_TO_INTERFACE = 0x000E;
inline constexpr USHORT URB_FUNCTION_SET_FEATURE_TO_ENDPOINT = 0x000F;
inline constexpr USHORT URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE = 0x0010;
inline constexpr USHORT URB_FUNCTION_CLEAR_FEATURE_TO_INTERFACE = 0x0011;
inline constexpr USHORT URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT = 0x0012;
inline constexpr USHORT URB_FUNCTION_VENDOR_DEVICE = 0x0017;
inline constexpr USHORT URB_FUNCTION_VENDOR_INTERFACE = 0x0018;
inline constexpr USHORT URB_FUNCTION_VENDOR_ENDPOINT = 0x0019;
inline constexpr USHORT URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL = 0x001E;
inline constexpr USHORT URB_FUNCTION_RESET_PIPE = 0x001E;

inline constexpr ULONG USBD_TRANSFER_DIRECTION_OUT = 0;
inline constexpr ULONG USBD_TRANSFER_DIRECTION_IN = 1;
inline constexpr ULONG USBD_SHORT_TRANSFER_OK = 2;

struct _URB_HEADER {
    USHORT Length;
    USHORT Function;
    USBD_STATUS Status;
};

// SET_CONFIGURATION with the descriptor's bConfigurationValue (null
// descriptor: unconfigure), then SET_INTERFACE for every interface whose
// alternate setting is not 0. The bus fills the interfaces' handles and pipes.
struct _URB_SELECT_CONFIGURATION {
    _URB_HEADER Hdr;
    const UCHAR* ConfigurationDescriptor;  // the bytes as read from the device
    ULONG ConfigurationDescriptorLength;
    USBD_CONFIGURATION_HANDLE ConfigurationHandle;
    ULONG NumberOfInterfaces;
    USBD_INTERFACE_INFORMATION Interface[USBD_MAX_INTERFACES];
};

struct _URB_BULK_OR_INTERRUPT_TRANSFER {
    _URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG TransferFlags;         // USBD_TRANSFER_DIRECTION_IN, USBD_SHORT_TRANSFER_OK
    ULONG TransferBufferLength;  // in: the buffer's size; out: the bytes moved
    PVOID TransferBuffer;
};

// GET_DESCRIPTOR; TransferBufferLength out: the bytes the device returned.
struct _URB_CONTROL_DESCRIPTOR_REQUEST {
    _URB_HEADER Hdr;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    UCHAR Index;
    UCHAR DescriptorType;
    USHORT LanguageId;
};

// Vendor or class request (direction in TransferFlags).
struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST {
    _URB_HEADER Hdr;
    ULONG TransferFlags;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    UCHAR RequestTypeReservedBits;
    UCHAR Request;
    USHORT Value;
    USHORT Index;
};

// SET_FEATURE or CLEAR_FEATURE to the device, an interface or an endpoint.
struct _URB_CONTROL_FEATURE_REQUEST {
    _URB_HEADER Hdr;
    USHORT FeatureSelector;
    USHORT Index;
};

// Pipe reset (CLEAR_FEATURE(ENDPOINT_HALT) to the pipe's endpoint; the
// bus's halted mark is cleared) or abort (every transfer outstanding on the
// pipe completes with STATUS_CANCELLED).
struct _URB_PIPE_REQUEST {
    _URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
};

union URB {
    _URB_HEADER UrbHeader;
    _URB_SELECT_CONFIGURATION UrbSelectConfiguration;
    _URB_BULK_OR_INTERRUPT_TRANSFER UrbBulkOrInterruptTransfer;
    _URB_CONTROL_DESCRIPTOR_REQUEST UrbControlDescriptorRequest;
    _URB_CONTROL_VENDOR_OR_CLASS_REQUEST UrbControlVendorClassRequest;
    _URB_CONTROL_FEATURE_REQUEST UrbControlFeatureRequest;
    _URB_PIPE_REQUEST UrbPipeRequest;
};
using PURB = URB*;

// The builders fill every field of their kind and clear the status.
void UsbBuildGetDescriptorRequest(URB* urb, USHORT length, UCHAR descriptorType, UCHAR index,
                                  USHORT languageId, PVOID buffer, ULONG bufferLength);
void UsbBuildInterruptOrBulkTransferRequest(URB* urb, USHORT length, USBD_PIPE_HANDLE pipe,
                                            PVOID buffer, ULONG bufferLength, ULONG transferFlags);
void UsbBuildVendorRequest(URB* urb, USHORT function, USHORT length, ULONG transferFlags,
                           UCHAR reservedBits, UCHAR request, USHORT value, USHORT index,
                           PVOID buffer, ULONG bufferLength);
void UsbBuildFeatureRequest(URB* urb, USHORT function, USHORT featureSelector, USHORT index);
void UsbBuildPipeRequest(URB* urb, USHORT function, USBD_PIPE_HANDLE pipe);

// One interface to select: the byte offset of its descriptor (from
// USBD_ParseConfigurationDescriptorEx; -1 ends the list) and, set by the
// builder, where its information lies in the URB.
struct USBD_INTERFACE_LIST_ENTRY {
    LONG InterfaceDescriptorOffset;
    USBD_INTERFACE_INFORMATION* Interface;
};

// A select-configuration URB from pool (free it with ExFreePool) for the
// interfaces of the list, with their pipes prepared from the endpoint
// descriptors that follow each interface descriptor. The URB points at the
// configuration bytes, which must outlive it. Null when out of memory, when
// an offset does not name an interface descriptor, or for more than
// USBD_MAX_INTERFACES interfaces.
URB* USBD_CreateConfigurationRequestEx(std::span<const UCHAR> configuration,
                                       USBD_INTERFACE_LIST_ENTRY* interfaceList);

}  // namespace kern
