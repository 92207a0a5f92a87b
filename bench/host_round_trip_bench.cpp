// One DeviceIoControl round trip from a tool through the host's socket to a
// miniport that answers at once (the host's test driver), beside a bare
// Unix-socket ping-pong that moves the same bytes each way; then their ratio.
#include <benchmark/benchmark.h>

#include "bench/round_trip_support.h"
#include "machine/tests/host_probe.h"
#include "machine/tests/host_test_driver.h"

using namespace benchsupport;

namespace {

void DeviceIoControlThroughTheHostSocket(benchmark::State& state) {
    static HostThread machine({hosttest::kDriverModule, std::nullopt});
    const win32::HANDLE device = hosttest::openDevice(machine.device());
    if (device == win32::INVALID_HANDLE_VALUE) {
        state.SkipWithError("the test driver's device does not open");
        return;
    }
    // Made once: the test driver's answer to a probe is a probe again (its
    // data inverted), so the same buffer goes out at each call and the loop
    // times the call alone.
    std::vector<uint8_t> request = hosttest::probeRequest(UIL_FUNC_GET_INFO, 2);
    timed(state, "socket", requestFrameBytes() + replyFrameBytes(), [&] {
        win32::DWORD returned = 0;
        if (!hosttest::sendRequest(device, request, returned))
            state.SkipWithError("the request failed");
        benchmark::DoNotOptimize(request.data());
    });
    win32::CloseHandle(device);
}

BENCHMARK(DeviceIoControlThroughTheHostSocket)->UseRealTime()->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
    return roundTripMain(argc, argv, TARNET_BENCH_BIN_DIR,
                         "DeviceIoControl through the host socket", "socket", " (goal: at most 3)");
}
