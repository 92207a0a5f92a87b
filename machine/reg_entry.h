// A registry value as the installer writes it: its key below
// HKEY_LOCAL_MACHINE, its name, type and data bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace machine {

struct RegEntry {
    std::string key;
    std::string name;
    win32::DWORD type = 0;
    std::vector<uint8_t> data;
};

// Collects entries in writing order. Numbers go in the edition's own form:
// REG_DWORD on the NT family, decimal REG_SZ text on 95, 98 and ME.
class RegEntryList {
  public:
    explicit RegEntryList(bool numbersAsText) : numbersAsText_(numbersAsText) {}

    void text(std::string_view key, std::string_view name, std::string_view value);
    void expandText(std::string_view key, std::string_view name, std::string_view value);
    void multiText(std::string_view key, std::string_view name,
                   const std::vector<std::string>& values);
    void dword(std::string_view key, std::string_view name, uint32_t value);  // always REG_DWORD
    void number(std::string_view key, std::string_view name, uint32_t value);

    const std::vector<RegEntry>& entries() const { return entries_; }
    std::vector<RegEntry> take() { return std::move(entries_); }

  private:
    void add(std::string_view key, std::string_view name, win32::DWORD type,
             std::vector<uint8_t> data);
    bool numbersAsText_;
    std::vector<RegEntry> entries_;
};

// The text of a REG_SZ entry without its terminating zero; the number of a
// REG_DWORD entry or of a decimal REG_SZ one.
std::string entryText(const RegEntry& e);
bool entryNumber(const RegEntry& e, uint32_t& value);

}  // namespace machine
