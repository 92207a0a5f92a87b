// The descriptor block the virtual-device loader finds by the file's name.
#include <iterator>

#include "relay/relay_device.h"
#include "relay/relay_interface.h"

using namespace kern;

namespace {

// The position in this table is the service number: kRelayRegisterService is 1 and must find
// RelayRegister at index 1.
const VxdService kRelayServices[] = {RelayGetVersion, RelayRegister, RelayDeregister};

}  // namespace

// C linkage keeps the symbol unmangled and default visibility keeps it exported, as a lookup by
// name needs. DDB_Name is padded with a space to its eight characters and has no terminating zero.
extern "C" __attribute__((visibility("default"))) const VxD_Desc_Block QUKIV51_DDB = {
    .DDB_Next = 0,
    .DDB_SDK_Version = 0x0400,
    .DDB_Req_Device_Number = kRelayDeviceId,
    .DDB_Dev_Major_Version = 1,
    .DDB_Dev_Minor_Version = 0,
    .DDB_Flags = 0,
    .DDB_Name = {'Q', 'U', 'K', 'I', 'V', '5', '1', ' '},
    .DDB_Init_Order = kUndefinedInitOrder,
    .DDB_Control_Proc = RelayControl,
    .DDB_V86_API_Proc = nullptr,
    .DDB_PM_API_Proc = nullptr,
    .DDB_Service_Table_Ptr = kRelayServices,
    .DDB_Service_Table_Size = std::size(kRelayServices),
    .DDB_Win32_Service_Table = nullptr,
    .DDB_Real_Mode_Init = RelayRealModeInit,
};
