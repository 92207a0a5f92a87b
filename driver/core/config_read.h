// Reading values of the adapter's driver key through an open NDIS
// configuration handle.
#pragma once

#include <optional>

#include "platform/kernel/ndis.h"

struct ConfigRead {
    kern::NDIS_STATUS status = kern::NDIS_STATUS_FAILURE;
    const kern::NDIS_CONFIGURATION_PARAMETER* value =
        nullptr;  // valid until the configuration closes
    bool ok() const { return status == kern::NDIS_STATUS_SUCCESS && value; }
};

// name: a zero-terminated value name.
ConfigRead readConfigValue(kern::NDIS_HANDLE configuration, const char16_t* name,
                           kern::NDIS_PARAMETER_TYPE type);
// An integer value, nullopt when it is absent or not an integer.
std::optional<kern::ULONG> readConfigInteger(kern::NDIS_HANDLE configuration, const char16_t* name);
