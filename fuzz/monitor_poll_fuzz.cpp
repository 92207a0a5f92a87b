// The status poll over a driver that answers anything: every request's
// result and every record's bytes come from the input. No read may pass a
// record the poll asked for, no text may outgrow its field, and the state
// stays a card state.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fuzz/fuzz_check.h"
#include "fuzz/input_seam.h"
#include "monitor/monitor.h"
#include "monitor/poll.h"
#include "monitor/session.h"
#include "monitor/tests/inert_areas.h"

namespace {

class PollSeam final : public InputSeam {
  public:
    using InputSeam::InputSeam;
    uint32_t connect(std::string_view, DeviceIds) override { return result(); }
    uint32_t connectTest(std::string_view) override { return result(); }
    uint32_t globalConnect() override { return result(); }
    uint32_t getInfo(std::span<uint16_t> ltv) override {
        const uint32_t r = result();
        // The answer's length word may claim anything; its words fill the
        // record as far as the input and the request allow.
        const size_t room = std::min<size_t>(ltv[0] + 1u, ltv.size());
        ltv[0] = in_.word();
        for (size_t i = 2; i < room && !in_.empty(); ++i) ltv[i] = in_.word();
        return r;
    }

  private:
    // Mostly success, now and then one of the results the mapper knows.
    uint32_t result() {
        const uint8_t b = in_.byte();
        static constexpr uint32_t results[] = {4, 5, 6, 8, 64, 66, 67, 68, 69, 70, 0x21, 99};
        return b < 0xF0 ? 0 : results[b % std::size(results)];
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PollSeam seam({data, size});
    monitor::testing::InertAreas later;
    monitor::Monitor m(seam, later);
    monitor::ResetMonitorState(m);
    for (int poll = 0; poll < 4; ++poll) {
        monitor::OpenSession(m);
        monitor::PollCardStatus(m);
        monitor::ReadConfigSnapshot(m);
        monitor::CloseSession(m);
        const monitor::CardStatus& c = m.card;
        expect(c.state >= 0 && c.state <= 31);
        expect(c.networkName.size() < monitor::kNameBytes &&
               c.desiredName.size() < monitor::kNameBytes);
        expect(c.longText.size() < monitor::kLongTextBytes &&
               c.detailText.size() < monitor::kDetailTextBytes);
        expect(c.qualityClass <= 5);
    }
    return 0;
}
