/*
 * Builds the ChipCommand record on the stack and hands it to the session's PutInfo, whose result
 * goes back to the caller unchanged. A register write takes the same path, with the flagged
 * register number and the value as its two parameters.
 */
#include "monitor/certification/chip_command.h"

#include <algorithm>
#include <array>

#include "adapter/shared/record_types.h"
#include "adapter/shared/uil_codes.h"

namespace monitor {

namespace {

constexpr size_t kMaxParameters = 3;

}  // namespace

uint32_t SendChipCommand(SessionView& session, uint16_t subCode,
                         std::initializer_list<uint16_t> parameters) {
    if (parameters.size() > kMaxParameters) return UIL_FAILURE;
    std::array<uint16_t, 2 + CHIP_TEST_COMMAND_WORDS> record{};
    // Counts the words after itself: the record type plus the whole command, however few
    // parameters were given.
    record[0] = static_cast<uint16_t>(1 + CHIP_TEST_COMMAND_WORDS);
    record[1] = RID_CHIP_COMMAND;
    record[2] = subCode;
    std::copy(parameters.begin(), parameters.end(), record.begin() + 3);
    return session.PutInfo(record);
}

uint32_t WriteChipRegister(SessionView& session, uint8_t reg, uint16_t value) {
    return SendChipCommand(session, CHIP_WRITE_REGISTER,
                           {static_cast<uint16_t>(reg | CHIP_REGISTER_FLAG), value});
}

}  // namespace monitor
