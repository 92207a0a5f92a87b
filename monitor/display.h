// Turning raw adapter values into what the user sees: levels, quality
// classes and colours, names and codes, template texts, and the level bar.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "monitor/card_status.h"
#include "monitor/display_thresholds.h"
#include "platform/ui/types.h"

namespace monitor {

class Monitor;
class MonitorHost;

int RawToDbm(unsigned value);
int RawToBar(unsigned value);
int ClampSnr(unsigned value);
int ClassifyLevel(const DisplayThresholds& t, unsigned value);
int QualityColour(int qualityClass);
void SetClassThresholds(DisplayThresholds& t, unsigned low, unsigned high);
void SetDisplayThresholds(DisplayThresholds& t, unsigned low, unsigned high);

std::string QualityClassText(const MonitorHost& host, int qualityClass);
std::string EncryptionClassText(const Monitor& m, uint16_t word);
std::string RateSetText(const Monitor& m, uint16_t word);
std::string CardKindText(const Monitor& m, uint16_t word);
std::string ComponentName(unsigned id);
std::string IdentityCode(const IdentityRecord& identity);
// format takes the six bytes as six unsigned conversions.
std::string FormatMac(const char* format, const Mac& bytes);
std::string FormatTime(const MonitorHost& host, int64_t unixSeconds);
// Formats of the exchangeable resource library: format when its conversions
// are exactly shipped's, in order, else shipped.
inline constexpr const char* kShippedTimeFormat = "%04d/%02d/%02d-%02d:%02d";
std::string CheckedFormat(const std::string& format, const char* shipped);
// Local time through a checked time format.
std::string FormatTimeWith(const std::string& checkedFormat, int64_t unixSeconds);
std::string ChannelText(const CardStatus& card);

// Every placeholder replaced in one pass, left to right, continuing after
// each inserted value; the result cut to size - 1 characters (kUnbounded:
// not cut).
inline constexpr size_t kUnbounded = static_cast<size_t>(-1);
struct Placeholder {
    std::string_view name, value;
};
// Several placeholders in that one pass: an inserted value is never scanned.
void ReplacePlaceholders(std::string& buffer, size_t size,
                         std::initializer_list<Placeholder> placeholders);
void ReplaceInBuffer(std::string& buffer, size_t size, std::string_view placeholder,
                     std::string_view value);
void SetMacText(win32::HWND window, const char* format, const Mac& bytes);
void SetNumberText(win32::HWND window, const char* format, long number);
int SetTextIfChanged(win32::HWND window, const std::string& text);
void DrawLevelBar(const DisplayThresholds& t, win32::HWND control, int value, int maximum,
                  int colour, int direction);

// The names' tables, for their bounds.
inline constexpr unsigned kVendorNames = 52;
inline constexpr unsigned kComponentNames = 96;

}  // namespace monitor
