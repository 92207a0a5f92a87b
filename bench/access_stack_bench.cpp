// A tool's get of one record through the whole stack: the access library in
// this process, the host's socket, NDIS's query, the real driver, the USB
// transport and the simulated adapter, and back; beside a bare Unix-socket
// ping-pong that moves the tool's whole 8204-byte request and its reply each
// way (the stack sends only what lies before a buffer's zero tail); then
// their ratio. The adapter answers at once, so that the software is
// measured, not its simulated answer time.
#include <benchmark/benchmark.h>

#include <array>

#include "adapter/lib/driver_connection.h"
#include "bench/round_trip_support.h"

using namespace benchsupport;

namespace {

// The own channel: never taken from the driver's record cache, so every get
// goes to the adapter.
constexpr uint16_t kOwnChannel = 0xFC03;

void GetRecordThroughTheWholeStack(benchmark::State& state) {
    static HostThread machine({std::nullopt, sched::Nanos{0}});
    if (uil_connect("KIV") != UIL_SUCCESS) {
        state.SkipWithError("the tool does not connect to the driver");
        return;
    }
    timed(state, "stack", requestFrameBytes() + replyFrameBytes(), [&] {
        std::array<uint16_t, 3> ltv{2, kOwnChannel, 0};
        if (uil_get_info(ltv) != UIL_SUCCESS) state.SkipWithError("the get failed");
        benchmark::DoNotOptimize(ltv.data());
    });
    uil_disconnect();
}

BENCHMARK(GetRecordThroughTheWholeStack)->UseRealTime()->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
    return roundTripMain(argc, argv, TARNET_BENCH_BIN_DIR,
                         "a record get through the whole stack to the adapter", "stack", "");
}
