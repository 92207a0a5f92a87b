// Frames through the whole path, send and receive: the protocol sends a
// 1514-byte ICMP echo request, the simulated adapter carries it to the air,
// the host echoes it and the reply comes back up. Beside it, memcpy of the
// same bytes (the frame once out and once back) as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "driver/tests/frame_fixture.h"

namespace {

constexpr size_t kFrameBytes = 1514;

void EchoThroughDriverAndAdapter(benchmark::State& state) {
    frametest::FrameAdapter a;
    kern::NdisProtocol& protocol = a.protocol();
    const auto frame = frametest::ethernetFrame(a.hostMac(), a.ownMac(), 0x0800,
                                                frametest::echoRequest(kFrameBytes - 14));
    for (auto _ : state) {
        protocol.receives.clear();
        protocol.sendsDone.clear();
        protocol.events.clear();
        protocol.send(frame);
        if (!a.m.sched.runUntil([&] { return !protocol.receives.empty(); }, sched::seconds(1))) {
            state.SkipWithError("no echo came back");
            break;
        }
        benchmark::DoNotOptimize(protocol.receives.front().lookahead.data());
    }
    state.SetItemsProcessed(2 * state.iterations());  // frames: one out, one in
    state.SetBytesProcessed(2 * static_cast<int64_t>(kFrameBytes) * state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(
        2.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Outside calls run on threads of their own: the CPU of the whole process
// counts, and rates are per second of wall time.
BENCHMARK(EchoThroughDriverAndAdapter)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void MemcpyOfTheSameBytes(benchmark::State& state) {
    std::vector<uint8_t> from(kFrameBytes, 0x5A), out(kFrameBytes), back(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(out.data(), from.data(), kFrameBytes);
        benchmark::ClobberMemory();
        std::memcpy(back.data(), out.data(), kFrameBytes);
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(2 * state.iterations());
    state.SetBytesProcessed(2 * static_cast<int64_t>(kFrameBytes) * state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(
        2.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MemcpyOfTheSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
