// The control layer: the driver core's one doorway to the adapter. It checks
// the adapter's components against the driver, answers the driver's own
// records, keeps the message ring the tools read, and sends everything else
// to the adapter as record requests.
//
// Calls come at passive level (they wait for the adapter's answers), except
// CXFQueueRecord, IfbSetLinkStatus and IfbAddTallies, which the transport's
// DPC worker makes at dispatch level. Results are the CXF_ codes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "adapter/shared/ltv.h"
#include "driver/cxf/cxf_codes.h"
#include "driver/cxf/ifb.h"

// Control codes.
inline constexpr uint16_t CXF_CTL_SELF_TEST = 4;
inline constexpr uint16_t CXF_CTL_TALLIES = 5;
inline constexpr uint16_t CXF_CTL_SCAN = 6;
inline constexpr uint16_t CXF_CTL_SCAN_2 = 7;
inline constexpr uint16_t CXF_CTL_BUSY_UP = 13;
inline constexpr uint16_t CXF_CTL_BUSY_DOWN = 14;
inline constexpr uint16_t CXF_CTL_BUSY_CLEAR = 15;
inline constexpr uint16_t CXF_CTL_INITIALIZE = 16;
inline constexpr uint16_t CXF_CTL_KEEP_PORT_BITS = 17;
inline constexpr uint16_t CXF_CTL_18 = 18;

// Modes of CXFInitialize.
inline constexpr uint16_t CXF_INIT_FULL = 0;  // with the station firmware check
inline constexpr uint16_t CXF_INIT_SELF_TEST = 1;
inline constexpr uint16_t CXF_INIT_ENABLE_START = 2;

uint16_t CXFConnect(IFB& ifb, uint16_t handle);
uint16_t CXFControl(IFB& ifb, uint16_t code);
uint16_t CXFInitialize(IFB& ifb, uint16_t mode);

// record.length() is the caller's room in words; the answer replaces type
// and words. Gets of 0x0800 to 0x0806 send the first 10 value words.
uint16_t CXFGetInfo(IFB& ifb, LTV& record);
uint16_t CXFPutInfo(IFB& ifb, const LTV& record);
uint16_t CXFPutRecord(IFB& ifb, const LTV& record);

// The driver-held actor table of that type against the adapter's supplier
// record: 0 when incompatible, else the supplier's top x 256 + bottom.
uint16_t CXFCheckRange(IFB& ifb, uint16_t actorType, uint16_t supplierType);

// The port number comes already shifted, port x 256, as the ChipCommand
// sub-code wants it.
uint16_t CXFEnablePort(IFB& ifb, uint16_t portShifted);
uint16_t CXFDisablePort(IFB& ifb, uint16_t portShifted);
uint16_t CXFSendDiagMsg(IFB& ifb, uint16_t messageType, std::span<const uint8_t> bytes);

// Queues {data.size() + 1, type, data} in the ring, after copying it into
// every filter entry of its type. A record that does not fit is dropped and
// counted. Any level.
void CXFQueueRecord(IFB& ifb, uint16_t type, std::span<const uint16_t> data);

// Registrations the core makes through these calls only: they carry
// buffers, which no record a tool can put may name. The buffers outlive the
// registration (or are replaced by another one, or an empty span).
void CXFRegisterRing(IFB& ifb, std::span<uint16_t> buffer);
void CXFRegisterFilterTable(IFB& ifb, std::span<const FilterEntry> entries);

// The context as record 0x0824 shows it: 128 words, its fields in order,
// with no address in them.
std::array<uint8_t, kIfbImageBytes> CXFImage(const IFB& ifb);

// The transport's dispatch: the adapter's link-status value (0xF200) and
// its tallies (0xF100), added to the first 23 counters.
void IfbSetLinkStatus(IFB& ifb, uint16_t value);
void IfbAddTallies(IFB& ifb, std::span<const uint32_t, kIfbAdapterTallies> counters);

// Driver-held records (0x0826 to 0x082A, 0x0885, 0x0886): the whole record,
// or nullptr for another type.
const LTV* CXFDriverRecord(uint16_t type);
