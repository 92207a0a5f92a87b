// A demo.ini as anyone may write it, then any requests the monitor could
// send: every answer stays within the caller's record, and the queue and the
// station list within their sizes. Input: the file's text up to the first
// zero byte, then requests of an operation byte and its argument bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "monitor/demo/demo_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(in.find('\0'), in.size());
    int64_t now = 0;
    monitor::demo::DemoSimulator sim("", [&] { return now; });
    sim.ReadDemoText(in.substr(0, split));
    size_t at = split + 1;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const uint8_t op = next();
        now += op >> 6;
        switch (op % 4) {
            case 0: {
                // A get of 1 to 256 words behind a guard word the answer must not touch.
                const size_t words = size_t{next()} + 1;
                std::vector<uint16_t> ltv(words + 1, 0xA5A5);
                ltv[0] = static_cast<uint16_t>(words - 1);
                if (words > 1) ltv[1] = static_cast<uint16_t>(next() | next() << 8);
                sim.DemoGetInfo(std::span(ltv).first(words));
                if (ltv[words] != 0xA5A5) std::abort();
                break;
            }
            case 1:
                sim.DemoAction(next());
                break;
            case 2: {
                std::vector<uint8_t> frame(next());
                for (auto& b : frame) b = next();
                sim.DemoSendDiagMsg(frame);
                break;
            }
            default:
                sim.ReadDemoText(in.substr(0, split));
                break;
        }
        if (sim.queueSize() > monitor::demo::DemoSimulator::kQueueSize ||
            sim.remoteCount() > monitor::demo::DemoSimulator::kMaxRemotes ||
            (sim.remoteCount() && sim.currentRemote() >= sim.remoteCount()))
            std::abort();
    }
    return 0;
}
