// The operations of each setting family, given the export's row of the
// setting table: the checks, the record built or read, and the log lines.
#pragma once

#include <cstdint>

#include "configapi/setting_table.h"

uint32_t valueGet(const SettingRow& row, uint32_t* Val);
uint32_t valueSet(const SettingRow& row, uint32_t Val);
uint32_t addressGet(const SettingRow& row, uint8_t* Val);
uint32_t addressSet(const SettingRow& row, const uint8_t* Val);
uint32_t stringGet(const SettingRow& row, char* Val, uint32_t* Size);
uint32_t stringSet(const SettingRow& row, const char* Val, uint32_t Size);
uint32_t byteListGet(const SettingRow& row, uint8_t* Val, uint32_t* Size);
uint32_t byteListSet(const SettingRow& row, const uint8_t* Val, uint32_t Size);
uint32_t radioStatusGet(const SettingRow& row, uint32_t* Val);
uint32_t radioStatusSet(const SettingRow& row, uint32_t Val);
uint32_t encryptionSet(const SettingRow& row, const char* Val, uint32_t Size);

// The step after the record of a few getters: reads the port status.
uint32_t MACPortStatusGet();

// 1 when each of the size bytes is printable (Windows-1252), else 0; with
// its own entry and exit lines. A zero byte ends the look: it is not
// printable, and nothing behind it is read.
uint32_t QLIsPrintString(const char* Val, uint32_t Size);

// The room a setting record may take: the request's data.
inline constexpr uint32_t kMaxRecordBytes = 8192;
// How long the radio switch takes to settle.
inline constexpr uint32_t kRadioSettleMs = 1000;
