// What the test miniports share: the start of an Initialize (the 802.3
// medium and the configuration), the adapter's context, the characteristics, reading an integer of
// the driver key, and a registration that falls back from NDIS 5.1 to 5.0 as the real driver's.
#pragma once

#include <new>
#include <vector>

#include "platform/kernel/ndis.h"

namespace kerntest {

// Selects 802.3 and opens the configuration: NDIS_STATUS_SUCCESS with
// *config to be closed, else what Initialize fails with.
inline kern::NDIS_STATUS selectMedium(kern::UINT* selected, kern::NDIS_MEDIUM* media,
                                      kern::UINT count) {
    kern::UINT i = 0;
    while (i < count && media[i] != kern::NdisMedium802_3) ++i;
    if (i == count) return kern::NDIS_STATUS_UNSUPPORTED_MEDIA;
    *selected = i;
    return kern::NDIS_STATUS_SUCCESS;
}

inline kern::NDIS_STATUS openInitialize(kern::UINT* selected, kern::NDIS_MEDIUM* media,
                                        kern::UINT count, kern::NDIS_HANDLE configContext,
                                        kern::NDIS_HANDLE* config) {
    if (const kern::NDIS_STATUS s = selectMedium(selected, media, count);
        s != kern::NDIS_STATUS_SUCCESS)
        return s;
    kern::NDIS_STATUS s;
    kern::NdisOpenConfiguration(&s, config, configContext);
    return s;
}

// The adapter's context (a type with a `handle`) made in tagged pool and
// handed to NDIS as that of an adapter whose sends and requests never time
// out; null, and nothing handed over, when the pool is out.
template <class Context>
Context* newAdapterContext(kern::NDIS_HANDLE handle, kern::ULONG tag) {
    void* memory = nullptr;
    if (kern::NdisAllocateMemoryWithTag(&memory, sizeof(Context), tag) != kern::NDIS_STATUS_SUCCESS)
        return nullptr;
    auto* context = new (memory) Context();
    context->handle = handle;
    kern::NdisMSetAttributesEx(
        handle, context, 0,
        kern::NDIS_ATTRIBUTE_IGNORE_PACKET_TIMEOUT | kern::NDIS_ATTRIBUTE_IGNORE_REQUEST_TIMEOUT,
        kern::NdisInterfaceInternal);
    return context;
}

inline kern::NDIS_STATUS readInteger(kern::NDIS_HANDLE config, const kern::WCHAR* name,
                                     kern::ULONG& value,
                                     kern::NDIS_PARAMETER_TYPE type = kern::NdisParameterInteger) {
    kern::NDIS_STATUS s;
    kern::NDIS_STRING keyword;
    kern::NDIS_CONFIGURATION_PARAMETER* p = nullptr;
    kern::NdisInitUnicodeString(&keyword, name);
    kern::NdisReadConfiguration(&s, &p, config, &keyword, type);
    if (s == kern::NDIS_STATUS_SUCCESS && p) value = p->ParameterData.IntegerData;
    return s;
}

// The handlers every test miniport has.
struct MiniportHandlers {
    kern::W_INITIALIZE_HANDLER initialize;
    kern::W_HALT_HANDLER halt;
    kern::W_QUERY_INFORMATION_HANDLER query;
    kern::W_SET_INFORMATION_HANDLER set;
    kern::W_RESET_HANDLER reset;
    kern::W_SEND_HANDLER send;
};

// Characteristics of version 5.1, or 5.0, with those handlers.
inline kern::NDIS51_MINIPORT_CHARACTERISTICS characteristics(bool try51,
                                                             const MiniportHandlers& h) {
    kern::NDIS51_MINIPORT_CHARACTERISTICS c;
    c.MajorNdisVersion = 5;
    c.MinorNdisVersion = try51 ? 1 : 0;
    c.InitializeHandler = h.initialize;
    c.HaltHandler = h.halt;
    c.QueryInformationHandler = h.query;
    c.SetInformationHandler = h.set;
    c.ResetHandler = h.reset;
    c.SendHandler = h.send;
    return c;
}

// Registers c as its own version and, when 5.1 is refused, again as 5.0.
// Each attempt's status goes to attempts when given.
inline kern::NDIS_STATUS registerMiniport(kern::NDIS_HANDLE wrapper,
                                          kern::NDIS51_MINIPORT_CHARACTERISTICS& c,
                                          std::vector<kern::NDIS_STATUS>* attempts = nullptr) {
    kern::NDIS_STATUS s = kern::NdisMRegisterMiniport(wrapper, &c, sizeof c);
    if (attempts) attempts->push_back(s);
    if (s != kern::NDIS_STATUS_SUCCESS && c.MinorNdisVersion == 1) {
        c.MinorNdisVersion = 0;
        s = kern::NdisMRegisterMiniport(wrapper, &c, sizeof(kern::NDIS50_MINIPORT_CHARACTERISTICS));
        if (attempts) attempts->push_back(s);
    }
    return s;
}

}  // namespace kerntest
