// What the applet module exports, by name: its entry points' names, the
// command codes SMConfigure takes, its results and its answers. The applet
// answers them and the status monitor sends them.
#pragma once

#include <cstdint>

// SMConfigure's command code: bits 8 to 15 the class, bits 0 to 7 its
// argument n.
inline constexpr uint32_t SMC_CLASS_MASK = 0xFF00;
inline constexpr uint32_t SMC_ARGUMENT_MASK = 0x00FF;
inline constexpr uint32_t SMC_FIRST_COMMAND = 0x100;

// Classes the decoder knows; 0x100 to 0x1FF and 0xFF00 to 0xFFFF open the
// profile editor.
inline constexpr uint32_t SMC_EDIT_PROFILES = 0x100;
inline constexpr uint32_t SMC_EDIT_PROFILES_ALT = 0xFF00;
inline constexpr uint32_t SMC_SELECT_PROFILE = 0x200;  // + n: make profile n current
inline constexpr uint32_t SMC_RADIO = 0x300;           // + 0: radio on, + any other: off

// Queries, answered on the whole code.
inline constexpr uint32_t SMC_QUERY_RANGE_BOTTOM = 0x400;
inline constexpr uint32_t SMC_QUERY_RANGE_TOP = 0x401;
inline constexpr uint32_t SMC_QUERY_VARIANT = 0x500;
inline constexpr uint32_t SMC_QUERY_MAJOR = 0x501;
inline constexpr uint32_t SMC_QUERY_MINOR = 0x502;
inline constexpr uint32_t SMC_QUERY_CURRENT_PROFILE = 0x600;
inline constexpr uint32_t SMC_QUERY_ADAPTER_COUNT = 0x700;

// Results: 0 success, bit 0x8000 set for errors.
inline constexpr int SMC_SUCCESS = 0;
inline constexpr int SMC_ERR_COMMAND = 0x8001;
inline constexpr int SMC_ERR_NO_ADAPTER = 0x8002;
inline constexpr int SMC_ERR_PROFILE = 0x8004;
inline constexpr int SMC_ERR_DRIVER_VERSION = 0x8005;

// The applet's answers to the status monitor's handshake.
inline constexpr int SMC_RANGE_BOTTOM = 1;
inline constexpr int SMC_RANGE_TOP = 1;
inline constexpr int SMC_APPLET_MAJOR = 7;
inline constexpr int SMC_APPLET_MINOR = 64;

// TarnetConfigure's result texts.
inline constexpr const char* STATUS_SUCCESSFUL = "STATUS_SUCCESSFUL";
inline constexpr const char* STATUS_USERCANCEL = "STATUS_USERCANCEL";
inline constexpr const char* STATUS_FAILED = "STATUS_FAILED";

// The export names, for GetProcAddress.
inline constexpr const char* kDllMainExport = "DllMain";
inline constexpr const char* kCPlAppletExport = "CPlApplet";
inline constexpr const char* kTarnetConfigureExport = "TarnetConfigure";
inline constexpr const char* kSMConfigureExport = "SMConfigure";

using SMConfigureProc = int (*)(uint32_t code);
using TarnetConfigureProc = int (*)(int count, const char* const* strings, const char** status);
