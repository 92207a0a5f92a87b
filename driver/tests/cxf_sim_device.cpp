/*
 * Sends a control-layer record through the simulated host and turns what comes back into a result
 * code. The constructor opens the host side and keeps the board descriptor if the read is
 * acknowledged. After that, request() posts one record and runs the scheduler until a matching
 * answer lies in the host's received list or 1500 simulated milliseconds have passed.
 */
#include "driver/tests/cxf_sim_device.h"

#include <algorithm>

#include "adapter/shared/record_types.h"
#include "driver/cxf/cxf_codes.h"

namespace {

constexpr uint16_t kAnyAnswer = 0x0710;

}  // namespace

SimDevice::SimDevice(sim::rq630::AdapterOptions options) : device_(std::move(options)) {
    opened_ = host_.open();
    const auto board = host_.getDescriptor(0x42, 0, 254);
    if (board.handshake == kern::usb::Handshake::Ack) board_ = board.data;
}

uint16_t SimDevice::request(uint16_t type, std::span<const uint16_t> data, LTV* answer) {
    if (data.size() > 1020) return CXF_ERR_LEN;
    host_.sendReliable(type, data);
    std::optional<sim::rq630::Ltv> got;
    auto matches = [&](uint16_t t) {
        return t == type || t == kAnyAnswer ||
               (type == RID_PRODUCTION_DATA && t == RID_PRODUCTION_DATA_ANSWER);
    };
    auto& received = host_.received();
    sched::Scheduler::current().runUntil(
        [&] {
            for (auto it = received.begin(); it != received.end(); ++it) {
                if (it->record && matches(it->record->type)) {
                    got = it->record;
                    received.erase(it);
                    return true;
                }
            }
            return false;
        },
        sched::ms(1500));
    if (!got) return CXF_ERR_TIME_OUT;
    if (!answer) return CXF_SUCCESS;
    // A length counts the type word, so 0 is raised to 1 to keep n - 1 from wrapping. An answer of
    // length 5 into room 3 delivers 2 words and still returns CXF_ERR_LEN.
    const size_t length = std::max<size_t>(got->length, 1);
    const size_t room = answer->length();
    answer->type = got->type;
    answer->available = true;
    const size_t n = std::min(room, length);
    answer->words.assign(got->data.begin(), got->data.begin() + std::min(got->data.size(), n - 1));
    answer->words.resize(n - 1);
    return room < length ? CXF_ERR_LEN : CXF_SUCCESS;
}

uint16_t SimDevice::sendDiag(std::span<const uint8_t> bytes) {
    host_.sendFrame(bytes);
    return CXF_SUCCESS;
}
