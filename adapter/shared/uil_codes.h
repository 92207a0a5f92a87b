// The numbers of the private request between the tools and the driver: how
// a tool reaches the driver, the function and action codes, and the request
// layer's result codes with their names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The private object identifier the tools query; its information buffer is a
// UilRequest.
inline constexpr uint32_t OID_UIL_REQUEST = 0xFF020401;
// The device-control code the tools send it with (the NDIS statistics query);
// its 4-byte input holds OID_UIL_REQUEST.
inline constexpr uint32_t kUilDeviceControlCode = 0x170002;

// Function codes.
inline constexpr uint16_t UIL_FUNC_CONNECT = 0;
inline constexpr uint16_t UIL_FUNC_DISCONNECT = 1;
inline constexpr uint16_t UIL_FUNC_ACTION = 2;
inline constexpr uint16_t UIL_FUNC_SEND_DIAG_MSG = 3;
inline constexpr uint16_t UIL_FUNC_GET_INFO = 4;
inline constexpr uint16_t UIL_FUNC_PUT_INFO = 5;

// Action codes, carried in the type word of UIL_FUNC_ACTION.
inline constexpr uint16_t UIL_ACT_DIAG = 4;
inline constexpr uint16_t UIL_ACT_SCAN = 6;
inline constexpr uint16_t UIL_ACT_BLOCK = 11;
inline constexpr uint16_t UIL_ACT_UNBLOCK = 12;
inline constexpr uint16_t UIL_ACT_APPLY = 0x80;

// Result codes of the request layer. The control layer's codes pass through
// the same status word unchanged.
inline constexpr uint16_t UIL_SUCCESS = 0;
inline constexpr uint16_t UIL_ERR_DIAG_1 = 3;
inline constexpr uint16_t UIL_ERR_TIME_OUT = 4;
inline constexpr uint16_t UIL_ERR_NO_NIC = 5;
inline constexpr uint16_t UIL_ERR_BUSY = 6;
inline constexpr uint16_t UIL_ERR_SEQ_BUG = 7;
inline constexpr uint16_t UIL_ERR_LEN = 8;
inline constexpr uint16_t UIL_ERR_PIF_CONFLICT = 64;
inline constexpr uint16_t UIL_ERR_INCOMP_DRV = 65;
inline constexpr uint16_t UIL_ERR_NO_DRV = 66;
inline constexpr uint16_t UIL_ERR_DOS_CALL = 67;
inline constexpr uint16_t UIL_ERR_IN_USE = 68;
inline constexpr uint16_t UIL_ERR_NSTL =
    69;  // preset by a sender: an untouched buffer never reads as success
inline constexpr uint16_t UIL_ERR_WRONG_IFB = 70;
inline constexpr uint16_t UIL_FAILURE = 255;

struct UilCodeName {
    uint16_t value;
    std::string_view name;
};

inline constexpr std::array<UilCodeName, 15> kUilResultNames{{
    {UIL_SUCCESS, "UIL_SUCCESS"},
    {UIL_ERR_DIAG_1, "UIL_ERR_DIAG_1"},
    {UIL_ERR_TIME_OUT, "UIL_ERR_TIME_OUT"},
    {UIL_ERR_NO_NIC, "UIL_ERR_NO_NIC"},
    {UIL_ERR_BUSY, "UIL_ERR_BUSY"},
    {UIL_ERR_SEQ_BUG, "UIL_ERR_SEQ_BUG"},
    {UIL_ERR_LEN, "UIL_ERR_LEN"},
    {UIL_ERR_PIF_CONFLICT, "UIL_ERR_PIF_CONFLICT"},
    {UIL_ERR_INCOMP_DRV, "UIL_ERR_INCOMP_DRV"},
    {UIL_ERR_NO_DRV, "UIL_ERR_NO_DRV"},
    {UIL_ERR_DOS_CALL, "UIL_ERR_DOS_CALL"},
    {UIL_ERR_IN_USE, "UIL_ERR_IN_USE"},
    {UIL_ERR_NSTL, "UIL_ERR_NSTL"},
    {UIL_ERR_WRONG_IFB, "UIL_ERR_WRONG_IFB"},
    {UIL_FAILURE, "UIL_FAILURE"},
}};

// The name of a request-layer result, or an empty view for a code that has
// none.
constexpr std::string_view uilResultName(uint32_t code) {
    for (const auto& e : kUilResultNames)
        if (e.value == code) return e.name;
    return {};
}
