// IPHLPAPI.DLL: the four calls the tools resolve by name.
#include "platform/net/iphlpapi.h"

// C linkage keeps the names unmangled, so lookup by plain name finds them; default visibility
// exports them.
#define IPHLPAPI_EXPORT extern "C" __attribute__((visibility("default")))

// The net:: qualifier matters: without it the function would call itself.
IPHLPAPI_EXPORT net::DWORD GetAdaptersInfo(net::BYTE* buffer, net::ULONG* size) {
    return net::GetAdaptersInfo(buffer, size);
}
IPHLPAPI_EXPORT net::DWORD GetInterfaceInfo(net::BYTE* buffer, net::ULONG* size) {
    return net::GetInterfaceInfo(buffer, size);
}
IPHLPAPI_EXPORT net::DWORD IpReleaseAddress(const net::BYTE* indexMap) {
    return net::IpReleaseAddress(indexMap);
}
IPHLPAPI_EXPORT net::DWORD IpRenewAddress(const net::BYTE* indexMap) {
    return net::IpRenewAddress(indexMap);
}
