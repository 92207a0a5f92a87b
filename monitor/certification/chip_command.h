// The radio's own commands, which the driver passes to the adapter as puts
// of the ChipCommand record: a sub-code, up to three parameters, zeros.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "adapter/shared/radio_test_codes.h"
#include "monitor/session_view.h"

namespace monitor {

// At most three parameters; more are not sent (255).
uint32_t SendChipCommand(SessionView& session, uint16_t subCode,
                         std::initializer_list<uint16_t> parameters = {});
uint32_t WriteChipRegister(SessionView& session, uint8_t reg, uint16_t value);

}  // namespace monitor
