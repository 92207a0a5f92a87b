// Frames through the whole path, send and receive: the protocol sends a
// 1514-byte ICMP echo request, the simulated adapter carries it to the air,
// the host echoes it and the reply comes back up. Beside it, memcpy of the
// same bytes (the frame once out and once back) as the floor, and then the
// two figures and their ratio. CPU time is the whole process's: outside
// calls run on threads of their own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cpu_per_iteration.h"
#include "driver/tests/frame_fixture.h"

namespace {

constexpr size_t kFrameBytes = 1514;

using benchsupport::processCpuNanos;
benchsupport::CpuPerIteration gPerEcho;

void count(benchmark::State& state) {
    state.SetItemsProcessed(2 * state.iterations());  // frames: one out, one in
    state.SetBytesProcessed(2 * static_cast<int64_t>(kFrameBytes) * state.iterations());
}

void EchoThroughDriverAndAdapter(benchmark::State& state) {
    frametest::FrameAdapter a;
    kern::NdisProtocol& protocol = a.protocol();
    const auto frame = frametest::ethernetFrame(a.hostMac(), a.ownMac(), 0x0800,
                                                frametest::echoRequest(kFrameBytes - 14));
    const int64_t cpu = processCpuNanos();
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
    gPerEcho.keep("echo", state, processCpuNanos() - cpu);
    count(state);
}
BENCHMARK(EchoThroughDriverAndAdapter)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void MemcpyOfTheSameBytes(benchmark::State& state) {
    std::vector<uint8_t> from(kFrameBytes, 0x5A), out(kFrameBytes), back(kFrameBytes);
    const int64_t cpu = processCpuNanos();
    for (auto _ : state) {
        std::memcpy(out.data(), from.data(), kFrameBytes);
        benchmark::ClobberMemory();
        std::memcpy(back.data(), out.data(), kFrameBytes);
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    gPerEcho.keep("copy", state, processCpuNanos() - cpu);
    count(state);
}
BENCHMARK(MemcpyOfTheSameBytes);

}  // namespace

int main(int argc, char** argv) {
    if (!benchsupport::runBenchmarks(argc, argv)) return 1;
    const double echo = gPerEcho["echo"], copy = gPerEcho["copy"];
    if (echo > 0 && copy > 0)
        std::printf(
            "a 1514-byte frame out and its echo back: %.2f us of CPU; a memcpy of both: %.1f ns; "
            "ratio %.0f\n",
            echo / 1000, copy, echo / copy);
    return 0;
}
