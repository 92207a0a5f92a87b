// The 95/98/ME virtual-device environment: the device descriptor block a
// virtual device exports, its control procedure and services, the loader
// the driver calls, the service call by device id and number, and the
// Win32 device-control message that a tool's DeviceIoControl becomes.
//
// Rules a virtual device and its callers may rely on:
// - Registers are as wide as a host pointer, so that the addresses the
//   services pass in eax and ebx need no table. carry set means failure;
//   with a failure eax holds the error code.
// - A virtual device is a module file in the machine's system folder named
//   as on Windows ("QUKIV51.VXD", compared case-insensitively) that exports
//   its descriptor block as NAME_DDB, NAME being the file's base name in
//   capitals. Tests may register a block in-process under a file name.
// - VXDLDR_LoadDevice loads a device once: a device already loaded is not
//   loaded again and keeps its state; it stays loaded. A dynamic load sends
//   Sys_Dynamic_Device_Init; the real-mode init entry runs only for a
//   static load (the machine's boot), and what it prints is captured.
// - The control procedure and the services run synchronously on the
//   caller's context: for W32_DEVICEIOCONTROL that is the tool's thread, a
//   passive-level task, which may run beside every other context.
// - CreateFile of "\\.\NAME.VXD" loads the device of that file (when not
//   loaded) and sends W32_DEVICEIOCONTROL with DIOC_OPEN: a non-zero answer
//   fails the open with that code. CloseHandle sends DIOC_CLOSEHANDLE.
//   DeviceIoControl sends the code as given; carry set fails the call with
//   eax as the last error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kern {

using VxdReg = uintptr_t;

struct VxdRegs {
    VxdReg eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
    bool carry = false;
};

using VxdControlProc = void (*)(VxdRegs& regs);
using VxdService = void (*)(VxdRegs& regs);
using VxdRealModeInitProc = void (*)(VxdRegs& regs);

// Control messages (eax of the control procedure).
inline constexpr uint32_t Sys_Critical_Init = 0x0000;
inline constexpr uint32_t Device_Init = 0x0001;
inline constexpr uint32_t Init_Complete = 0x0002;
inline constexpr uint32_t Sys_Dynamic_Device_Init = 0x001B;
inline constexpr uint32_t Sys_Dynamic_Device_Exit = 0x001C;
inline constexpr uint32_t W32_DEVICEIOCONTROL = 0x0023;

// Control codes of W32_DEVICEIOCONTROL sent by CreateFile and CloseHandle.
inline constexpr uint32_t DIOC_OPEN = 0;
inline constexpr uint32_t DIOC_CLOSEHANDLE = 0xFFFFFFFF;

// Real-mode init answers (eax).
inline constexpr uint32_t Device_Load_Ok = 0;
inline constexpr uint32_t Abort_Device_Load = 1;

// The block esi points at for W32_DEVICEIOCONTROL.
struct DIOCPARAMETERS {
    uint32_t dwIoControlCode = 0;
    const void* lpvInBuffer = nullptr;
    uint32_t cbInBuffer = 0;
    void* lpvOutBuffer = nullptr;
    uint32_t cbOutBuffer = 0;
    uint32_t* lpcbBytesReturned = nullptr;  // may be null
    void* lpoOverlapped = nullptr;
};

inline constexpr uint32_t kUndefinedInitOrder = 0x80000000;

// The device descriptor block.
struct VxD_Desc_Block {
    uint32_t DDB_Next = 0;
    uint16_t DDB_SDK_Version = 0;
    uint16_t DDB_Req_Device_Number = 0;
    uint8_t DDB_Dev_Major_Version = 0;
    uint8_t DDB_Dev_Minor_Version = 0;
    uint16_t DDB_Flags = 0;
    char DDB_Name[8] = {};  // blank-padded, no terminator
    uint32_t DDB_Init_Order = kUndefinedInitOrder;
    VxdControlProc DDB_Control_Proc = nullptr;
    void* DDB_V86_API_Proc = nullptr;
    void* DDB_PM_API_Proc = nullptr;
    const VxdService* DDB_Service_Table_Ptr = nullptr;
    uint32_t DDB_Service_Table_Size = 0;
    const void* DDB_Win32_Service_Table = nullptr;
    // The real-mode init entry (eax out: Device_Load_Ok or Abort_Device_Load).
    VxdRealModeInitProc DDB_Real_Mode_Init = nullptr;
};

inline constexpr uint32_t VXDLDR_INIT_DEVICE = 1;

// Loads (once) and, with VXDLDR_INIT_DEVICE, initializes the virtual device
// of that file name. Passive level. Carry clear: eax holds the descriptor
// block. Carry set: eax is 1 (no such file, or not a virtual device) or 2
// (the device refused Sys_Dynamic_Device_Init).
VxdRegs VXDLDR_LoadDevice(const char* fileName, uint32_t flags);

// Calls service number of the loaded device with that identifier, in and
// out through the registers. Carry set and eax 0xFFFFFFFF when no such
// device is loaded or it has no such service.
void VxdCall(uint16_t deviceId, uint16_t number, VxdRegs& regs);

// For real-mode init entries: text to the machine's console, captured.
void VxdRealModePrint(std::string_view text);

}  // namespace kern
