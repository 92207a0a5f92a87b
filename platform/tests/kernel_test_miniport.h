// A small serialized miniport for the NDIS stand-in's tests. It records
// what NDIS called, at which level, and checks NDIS's promises itself.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/ndis.h"
#include "platform/kernel/ndis_oids.h"

namespace kerntest {

inline constexpr kern::NDIS_OID OID_TEST_PENDING = 0xFF020401;  // answered later from a work item
inline constexpr kern::ULONG kTestTag = kern::poolTag('T', 'M', 'P', '1');

struct TestMiniport {
    // Knobs.
    bool try51 = true;
    unsigned initWaitMs = 0, haltWaitMs = 0;
    bool cancelTimerAtHalt = true;
    int resourcesForSend = 0;  // the n-th send (1-based) is refused once with RESOURCES
    bool registerShutdown = false;
    bool powerManagement = false;  // answers OID_PNP_CAPABILITIES and the power OIDs

    // Records.
    std::vector<std::string> calls;
    std::vector<kern::NDIS_STATUS> registrations;
    int inInitHalt = 0, maxInitHalt = 0;
    int outstanding = 0, maxOutstanding = 0;
    bool handlerAtWrongLevel = false;
    kern::ULONG environment = 0;
    kern::ULONG hexValue = 0;
    std::vector<uint8_t> nameBytes;
    kern::NDIS_PARAMETER_TYPE nameType = kern::NdisParameterInteger;
    std::vector<uint8_t> networkAddress;
    std::vector<std::vector<uint8_t>> sent;
    std::vector<kern::ULONG> pnpEvents;
    std::vector<kern::ULONG> powerProfiles;
    int shutdowns = 0;
    std::vector<uint8_t> frame;  // what the timer indicates (header + data)
    kern::ULONG packetFilter = 0;
    std::vector<kern::ULONG> powerStates;  // each OID_PNP_SET_POWER
};

extern TestMiniport* gMiniport;

// DriverEntry: registers 5.1 (when try51) and falls back to 5.0.
kern::NTSTATUS TestDriverEntry(kern::DRIVER_OBJECT* object, kern::UNICODE_STRING* registryPath);
// Indicates the miniport's frame from its timer, after ms.
void TestIndicateFrame(kern::NDIS_HANDLE adapterContext, unsigned ms);

}  // namespace kerntest
