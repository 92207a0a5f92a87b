// A setting's getter or setter of any family, looked up by name in the
// loaded library and called with buffers of its form. Calls run on the
// caller's task.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "configapi/setting_table.h"
#include "platform/win32/modules.h"

namespace configapitest {

// What the getter gave back, as bytes: a value as its 32-bit integer, low
// byte first; a text or byte list as far as the size it gave back.
std::vector<uint8_t> callGetter(win32::HMODULE library, const SettingRow& row, uint32_t& result);

// A value setter takes number, the others bytes (a text without a zero:
// one is added after it).
uint32_t callSetter(win32::HMODULE library, const SettingRow& row, std::span<const uint8_t> bytes,
                    uint32_t number);

// The exit line of a getter that succeeded, under the name it logs.
std::string normalReturnLine(const SettingRow& getter);

}  // namespace configapitest
