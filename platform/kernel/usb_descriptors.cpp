// Descriptor decoding, the configuration-descriptor parser and the URB
// builders. Every length the device gave is checked against the bytes there.
#include <cstring>
#include <new>

#include "base/bytes.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/usb_parse.h"

namespace kern {

// Decodes the descriptor bytes a USB device sent and fills in the URBs a driver submits. The
// decoders check size and type before writing, so a failed decode leaves the output untouched.
// walk() cuts a configuration into entries; the interface search and endpointsOf() both run on
// that list, and the select-configuration builder relies on endpointsOf(). The offset the search
// returns is what the builder's interface list expects. No state is kept between calls.
bool UsbDecodeDeviceDescriptor(std::span<const UCHAR> bytes, USB_DEVICE_DESCRIPTOR* out) {
    bytes::Reader r(bytes);
    USB_DEVICE_DESCRIPTOR d{};
    d.bLength = r.u8();
    d.bDescriptorType = r.u8();
    d.bcdUSB = r.u16();
    d.bDeviceClass = r.u8();
    d.bDeviceSubClass = r.u8();
    d.bDeviceProtocol = r.u8();
    d.bMaxPacketSize0 = r.u8();
    d.idVendor = r.u16();
    d.idProduct = r.u16();
    d.bcdDevice = r.u16();
    d.iManufacturer = r.u8();
    d.iProduct = r.u8();
    d.iSerialNumber = r.u8();
    d.bNumConfigurations = r.u8();
    if (!r.ok() || d.bLength < kUsbDeviceDescriptorSize ||
        d.bDescriptorType != USB_DEVICE_DESCRIPTOR_TYPE)
        return false;
    *out = d;
    return true;
}

// Decodes the header alone: wTotalLength is passed on as the device gave it and may exceed the
// span, so walk() clamps it.
bool UsbDecodeConfigurationDescriptor(std::span<const UCHAR> bytes,
                                      USB_CONFIGURATION_DESCRIPTOR* out) {
    bytes::Reader r(bytes);
    USB_CONFIGURATION_DESCRIPTOR d{};
    d.bLength = r.u8();
    d.bDescriptorType = r.u8();
    d.wTotalLength = r.u16();
    d.bNumInterfaces = r.u8();
    d.bConfigurationValue = r.u8();
    d.iConfiguration = r.u8();
    d.bmAttributes = r.u8();
    d.MaxPower = r.u8();
    if (!r.ok() || d.bLength < kUsbConfigurationDescriptorSize ||
        d.bDescriptorType != USB_CONFIGURATION_DESCRIPTOR_TYPE)
        return false;
    *out = d;
    return true;
}

// Returns the number of characters written, with no terminator added, or -1 when the bytes are no
// string descriptor. A bare two-byte header gives 0.
int UsbDecodeStringDescriptor(std::span<const UCHAR> bytes, WCHAR* out, int capacity) {
    if (bytes.size() < 2 || bytes[1] != USB_STRING_DESCRIPTOR_TYPE) return -1;
    // The length byte may claim more than was received, so the smaller value counts. With bytes[0]
    // at 10 and 7 bytes present, five bytes follow the header: two characters are stored and the
    // odd byte is left.
    const size_t length = std::min<size_t>(bytes[0], bytes.size());
    if (length < 2) return -1;
    bytes::Reader r(bytes.subspan(2, length - 2));
    int n = 0;
    while (r.remaining() >= 2 && n < capacity) out[n++] = WCHAR(r.u16());
    return n;
}

namespace usbparse {

// The entries hold spans into configuration, so the caller's bytes must outlive the result. A
// header that fails to decode gives an empty list.
std::vector<Entry> walk(std::span<const UCHAR> configuration) {
    std::vector<Entry> out;
    USB_CONFIGURATION_DESCRIPTOR c;
    if (!UsbDecodeConfigurationDescriptor(configuration, &c)) return out;
    const size_t end = std::min<size_t>(c.wTotalLength, configuration.size());
    size_t at = c.bLength;
    // Length and type are both read below, so two bytes must remain. With a 9-byte header, a
    // 9-byte interface and a 7-byte endpoint, at goes 9, 18, 25 and stops at end = 25.
    while (at + 2 <= end) {
        const UCHAR len = configuration[at];
        // A length of 0 would never advance at, and 1 would not even cover the type byte. Entries
        // collected before the bad one are still returned.
        if (len < 2 || at + len > end) break;  // a zero or overlong length ends the walk
        out.push_back({at, configuration[at + 1], configuration.subspan(at, len)});
        at += len;
    }
    return out;
}

// Descriptors longer than the standard size are accepted and their extra bytes ignored.
bool decodeInterface(std::span<const UCHAR> bytes, USB_INTERFACE_DESCRIPTOR* out) {
    if (bytes.size() < kUsbInterfaceDescriptorSize || bytes[1] != USB_INTERFACE_DESCRIPTOR_TYPE)
        return false;
    *out = {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
            bytes[5], bytes[6], bytes[7], bytes[8]};
    return true;
}

bool decodeEndpoint(std::span<const UCHAR> bytes, USB_ENDPOINT_DESCRIPTOR* out) {
    if (bytes.size() < kUsbEndpointDescriptorSize || bytes[1] != USB_ENDPOINT_DESCRIPTOR_TYPE)
        return false;
    uint16_t mps = 0;
    bytes::load16(bytes, 4, mps);
    *out = {bytes[0], bytes[1], bytes[2], bytes[3], mps, bytes[6]};
    return true;
}

bool endpointsOf(std::span<const UCHAR> configuration, size_t offset,
                 USB_INTERFACE_DESCRIPTOR* iface, std::vector<USB_ENDPOINT_DESCRIPTOR>* endpoints) {
    const std::vector<Entry> all = walk(configuration);
    endpoints->clear();
    bool found = false;
    for (const Entry& e : all) {
        // Entries are passed over until one starts exactly at offset. An offset inside a
        // descriptor, or 0 for the configuration header, matches nothing and gives false.
        if (!found) {
            if (e.offset == offset) {
                if (!decodeInterface(e.bytes, iface)) return false;
                found = true;
            }
            continue;
        }
        // Another alternate setting of the same interface also begins with an interface
        // descriptor, so its endpoints stay out of this list.
        if (e.type == USB_INTERFACE_DESCRIPTOR_TYPE) break;
        USB_ENDPOINT_DESCRIPTOR ep;
        // Endpoints past USBD_MAX_PIPES are dropped without an error. The select-configuration
        // builder indexes Pipes[] by this vector's size with no check of its own, so it depends on
        // this cap.
        if (e.type == USB_ENDPOINT_DESCRIPTOR_TYPE && decodeEndpoint(e.bytes, &ep) &&
            endpoints->size() < size_t(USBD_MAX_PIPES))
            endpoints->push_back(ep);
    }
    return found;
}

}  // namespace usbparse

LONG USBD_ParseConfigurationDescriptorEx(std::span<const UCHAR> configuration, LONG start,
                                         LONG interfaceNumber, LONG alternateSetting,
                                         LONG interfaceClass, LONG interfaceSubClass,
                                         LONG interfaceProtocol, USB_INTERFACE_DESCRIPTOR* found) {
    for (const usbparse::Entry& e : usbparse::walk(configuration)) {
        // start is inclusive: after a hit at offset 9, pass 10 to find the next match.
        if (LONG(e.offset) < start) continue;
        USB_INTERFACE_DESCRIPTOR d;
        if (!usbparse::decodeInterface(e.bytes, &d)) continue;
        // -1 is the wildcard. The descriptor byte widens to 0..255, so class 0xFF compares as 255
        // and is not mistaken for it.
        auto matches = [](LONG want, UCHAR have) { return want == -1 || want == LONG(have); };
        if (matches(interfaceNumber, d.bInterfaceNumber) &&
            matches(alternateSetting, d.bAlternateSetting) &&
            matches(interfaceClass, d.bInterfaceClass) &&
            matches(interfaceSubClass, d.bInterfaceSubClass) &&
            matches(interfaceProtocol, d.bInterfaceProtocol)) {
            if (found) *found = d;
            return LONG(e.offset);
        }
    }
    return -1;
}

URB* USBD_CreateConfigurationRequestEx(std::span<const UCHAR> configuration,
                                       USBD_INTERFACE_LIST_ENTRY* list) {
    if (!list) return nullptr;
    int count = 0;
    // An offset of -1 ends the list. Exactly USBD_MAX_INTERFACES entries pass; one more returns
    // null.
    while (list[count].InterfaceDescriptorOffset != -1) {
        if (++count > USBD_MAX_INTERFACES) return nullptr;
    }
    const size_t n = static_cast<size_t>(count);
    std::vector<USB_INTERFACE_DESCRIPTOR> ifaces(n);
    std::vector<std::vector<USB_ENDPOINT_DESCRIPTOR>> eps(n);
    // All interfaces are resolved before the allocation, so a failure here has no pool memory to
    // give back and leaves list unchanged.
    for (int i = 0; i < count; ++i)
        if (list[i].InterfaceDescriptorOffset < 0 ||
            !usbparse::endpointsOf(configuration, size_t(list[i].InterfaceDescriptorOffset),
                                   &ifaces[size_t(i)], &eps[size_t(i)]))
            return nullptr;
    void* mem = ExAllocatePoolWithTag(NonPagedPool, sizeof(URB), poolTag('U', 's', 'b', 'C'));
    if (!mem) return nullptr;
    URB* urb = new (mem) URB();
    _URB_SELECT_CONFIGURATION& sc = urb->UrbSelectConfiguration;
    sc.Hdr.Length = USHORT(sizeof(_URB_SELECT_CONFIGURATION));
    sc.Hdr.Function = URB_FUNCTION_SELECT_CONFIGURATION;
    sc.Hdr.Status = USBD_STATUS_SUCCESS;
    // The URB borrows the descriptor bytes, so they must stay valid for as long as the request
    // uses them.
    sc.ConfigurationDescriptor = configuration.data();
    sc.ConfigurationDescriptorLength = ULONG(configuration.size());
    sc.ConfigurationHandle = nullptr;
    sc.NumberOfInterfaces = ULONG(count);
    for (int i = 0; i < count; ++i) {
        USBD_INTERFACE_INFORMATION& info = sc.Interface[i];
        info = USBD_INTERFACE_INFORMATION{};
        const USB_INTERFACE_DESCRIPTOR& d = ifaces[size_t(i)];
        info.Length = USHORT(sizeof(USBD_INTERFACE_INFORMATION));
        info.InterfaceNumber = d.bInterfaceNumber;
        info.AlternateSetting = d.bAlternateSetting;
        info.Class = d.bInterfaceClass;
        info.SubClass = d.bInterfaceSubClass;
        info.Protocol = d.bInterfaceProtocol;
        info.NumberOfPipes = ULONG(eps[size_t(i)].size());
        for (size_t j = 0; j < eps[size_t(i)].size(); ++j) {
            const USB_ENDPOINT_DESCRIPTOR& ep = eps[size_t(i)][j];
            info.Pipes[j].EndpointAddress = ep.bEndpointAddress;
            info.Pipes[j].MaximumPacketSize = ep.wMaxPacketSize;
            info.Pipes[j].Interval = ep.bInterval;
            // The low two bits of bmAttributes are the transfer type; the mask drops the rest.
            // 0x02 gives 2 (bulk), and 0x0D gives 1 (isochronous).
            info.Pipes[j].PipeType = USBD_PIPE_TYPE(ep.bmAttributes & 3);
        }
        // Points into the URB itself, so the caller must not use it after freeing the URB.
        list[i].Interface = &info;
    }
    return urb;
}

void UsbBuildGetDescriptorRequest(URB* urb, USHORT length, UCHAR descriptorType, UCHAR index,
                                  USHORT languageId, PVOID buffer, ULONG bufferLength) {
    _URB_CONTROL_DESCRIPTOR_REQUEST& r = urb->UrbControlDescriptorRequest;
    // Clearing the whole request first keeps fields of an earlier use of the same URB from leaking
    // into this one.
    r = {};
    r.Hdr.Length = length;
    r.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
    r.TransferBuffer = buffer;
    r.TransferBufferLength = bufferLength;
    r.Index = index;
    r.DescriptorType = descriptorType;
    r.LanguageId = languageId;
}

void UsbBuildInterruptOrBulkTransferRequest(URB* urb, USHORT length, USBD_PIPE_HANDLE pipe,
                                            PVOID buffer, ULONG bufferLength, ULONG transferFlags) {
    _URB_BULK_OR_INTERRUPT_TRANSFER& r = urb->UrbBulkOrInterruptTransfer;
    r = {};
    r.Hdr.Length = length;
    r.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    r.PipeHandle = pipe;
    // Stored as given: the caller must set the direction and short-transfer bits to suit the pipe.
    r.TransferFlags = transferFlags;
    r.TransferBuffer = buffer;
    r.TransferBufferLength = bufferLength;
}

void UsbBuildVendorRequest(URB* urb, USHORT function, USHORT length, ULONG transferFlags,
                           UCHAR reservedBits, UCHAR request, USHORT value, USHORT index,
                           PVOID buffer, ULONG bufferLength) {
    _URB_CONTROL_VENDOR_OR_CLASS_REQUEST& r = urb->UrbControlVendorClassRequest;
    r = {};
    r.Hdr.Length = length;
    r.Hdr.Function = function;
    r.TransferFlags = transferFlags;
    r.TransferBuffer = buffer;
    r.TransferBufferLength = bufferLength;
    r.RequestTypeReservedBits = reservedBits;
    r.Request = request;
    r.Value = value;
    r.Index = index;
}

// A feature request has no data stage, so there is no buffer to pass and the header length is
// fixed here.
void UsbBuildFeatureRequest(URB* urb, USHORT function, USHORT featureSelector, USHORT index) {
    _URB_CONTROL_FEATURE_REQUEST& r = urb->UrbControlFeatureRequest;
    r = {};
    r.Hdr.Length = USHORT(sizeof(_URB_CONTROL_FEATURE_REQUEST));
    r.Hdr.Function = function;
    r.FeatureSelector = featureSelector;
    r.Index = index;
}

void UsbBuildPipeRequest(URB* urb, USHORT function, USBD_PIPE_HANDLE pipe) {
    _URB_PIPE_REQUEST& r = urb->UrbPipeRequest;
    r = {};
    r.Hdr.Length = USHORT(sizeof(_URB_PIPE_REQUEST));
    r.Hdr.Function = function;
    r.PipeHandle = pipe;
}

}  // namespace kern
