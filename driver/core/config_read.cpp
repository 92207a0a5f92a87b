/*
 * Looks up one named value through an open configuration handle and returns status and pointer
 * together, from which the integer reader takes its number.
 */
#include "driver/core/config_read.h"

using namespace kern;

ConfigRead readConfigValue(NDIS_HANDLE configuration, const char16_t* name,
                           NDIS_PARAMETER_TYPE type) {
    ConfigRead r;
    NDIS_STRING keyword;
    NdisInitUnicodeString(&keyword, name);
    NDIS_CONFIGURATION_PARAMETER* value = nullptr;
    NdisReadConfiguration(&r.status, &value, configuration, &keyword, type);
    r.value = value;
    return r;
}

std::optional<ULONG> readConfigInteger(NDIS_HANDLE configuration, const char16_t* name) {
    const ConfigRead r = readConfigValue(configuration, name, NdisParameterInteger);
    // The type asked for does not settle the type returned, so the union is read as an integer
    // only after this check.
    if (!r.ok() || (r.value->ParameterType != NdisParameterInteger &&
                    r.value->ParameterType != NdisParameterHexInteger))
        return std::nullopt;
    return r.value->ParameterData.IntegerData;
}
