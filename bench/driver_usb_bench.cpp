// The USB transport's costs on the simulated CPU: record round trips per
// second to the simulated adapter, and the CPU time per 1514-byte frame
// message sent and per message received, each beside a memcpy of the same
// bytes in the same run, and then each figure beside what it may cost at
// most and their ratio. CPU time is the whole process's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "bench/cpu_per_iteration.h"
#include "driver/tests/usb_test_device.h"
#include "driver/usb/device.h"
#include "driver/usb/requests.h"
#include "driver/usb/transport.h"
#include "driver/usb/wire.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/usb_bus.h"
#include "sim/rq630/adapter.h"

namespace {

// An Ethernet frame of 14 header bytes and 1500 data bytes, without checksum. It is even, so it
// fills exactly 757 words.
constexpr size_t kFrameBytes = 1514;

using benchsupport::processCpuNanos;
// Each benchmark keeps its figure here under a name that main looks up again. The two spellings
// must match, since an unknown name reads as 0 and main then leaves its line out.
benchsupport::CpuPerIteration gPerIteration;

// Takes the place of the layers above the USB transport and does nothing but count frames, so that
// their work does not enter the figures.
class QuietUpper : public USBUpperLayers {
  public:
    void sendAccounting(int32_t) override {}
    bool receiveFrame(USBMessage*) override {
        ++frames;
        return true;
    }
    void requestTimer() override {}
    void deferredWork() override {}
    void queueRecord(uint16_t, std::span<const uint8_t>) override {}
    void setLinkStatus(uint16_t) override {}
    void addTallies(std::span<const uint32_t, 23>) override {}
    uint64_t frames = 0;
};

// A kernel with one port and the device plugged in, the driver's USB
// device created and its reads posted.
struct Bench {
    // The device is plugged in before the driver's side is created on the port's device object.
    // Creation runs as a scheduler task, and the 600 ms that follow are simulated time for the
    // start-up to run in.
    explicit Bench(kern::usb::Device* device)
        : kernel(sched, {win32::Edition::WinXP, 1,
                         std::filesystem::temp_directory_path() / "tarnet-usb-bench-C"}),
          port(bus.addPort()) {
        port.plug(device);
        sched.runTask(
            [&] { usb = USBCreateDevice(&upper, nullptr, port.deviceObject(), 0, 0, 250, 3); });
        sched.runFor(sched::ms(600));
    }
    // The driver's device goes first, while the port still has its device plugged in; it is
    // skipped when creation gave null. The plugged device belongs to the caller and must outlive
    // this object, so the benchmarks declare it before their Bench.
    ~Bench() {
        if (usb) sched.runTask([&] { USBDestroyDevice(usb); });
        port.unplug();
    }
    // Members are built in this order: the kernel is given the scheduler and port comes from bus,
    // so both must stand before their users.
    sched::Scheduler sched;
    kern::Kernel kernel;
    kern::UsbBus bus;
    kern::UsbPort& port;
    QuietUpper upper;
    USBDevice* usb = nullptr;
};

// Times USBRequest against the simulated adapter with its answer latency set to 0, so that waiting
// for an answer adds nothing to the figure.
void RecordRoundTrips(benchmark::State& state) {
    sim::rq630::AdapterOptions options;
    options.answerLatency = 0;
    sim::rq630::Rq630 adapter(options);
    Bench b(&adapter);
    if (!b.usb) {
        state.SkipWithError("the device did not start");
        return;
    }
    uint16_t value = 0;
    // Read after Bench is built, so that plugging in and starting up are not counted.
    const int64_t cpu = processCpuNanos();
    for (auto _ : state) {
        uint16_t result = 0;
        b.sched.runTask([&] {
            // The counter gives successive requests different values; it wraps to 0 after 65535.
            const uint16_t words[1] = {++value};
            result = USBRequest(b.usb, 0xFC0C, words, nullptr);
        });
        if (result != usbresult::kSuccess) state.SkipWithError("a request failed");
    }
    gPerIteration.keep("record", state, processCpuNanos() - cpu);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RecordRoundTrips)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// One frame message as the upper edge builds it: record 0x0700, a zero
// word, the frame.
void fillFrame(USBMessage* m, const std::vector<uint8_t>& frame) {
    bytes::Writer w(std::span<uint8_t>(m->payload(), m->capacity));
    // The length counts the words after itself: 757 of frame, rounded up if odd, plus the record
    // number and the zero word, 759 in all.
    w.u16(static_cast<uint16_t>((frame.size() + 1) / 2 + 2));
    w.u16(0x0700);
    w.u16(0);
    w.put(frame);
    // For a 1514-byte frame this is 6 + 1514 = 1520 bytes.
    m->payloadLength = static_cast<uint16_t>(w.position());
}

// Sends one frame per iteration to a test device that collects what is written to it. Taking the
// message, filling it and queueing it are all part of the measured cost.
void FrameMessageSent(benchmark::State& state) {
    usbtest::TestDevice device;
    Bench b(&device);
    const std::vector<uint8_t> frame(kFrameBytes, 0x5A);
    const int64_t cpu = processCpuNanos();
    for (auto _ : state) {
        b.sched.runTask([&] {
            USBMessage* m = USBTakeMessage(b.usb, frame.size() + 28);
            fillFrame(m, frame);
            USBQueueMessage(b.usb, m, kMessageData);
        });
        // Simulated time has to pass for work scheduled by the queueing to run.
        b.sched.runFor(sched::us(10));
        // Emptied now and then so that memory does not grow with the number of iterations.
        if (device.written.size() > 64) device.written.clear();
    }
    gPerIteration.keep("sent", state, processCpuNanos() - cpu);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(FrameMessageSent)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void MemcpyOfAFrame(benchmark::State& state) {
    const std::vector<uint8_t> frame(kFrameBytes, 0x5A);
    std::vector<uint8_t> out(kFrameBytes);
    const int64_t cpu = processCpuNanos();
    for (auto _ : state) {
        std::memcpy(out.data(), frame.data(), frame.size());
        // These two calls keep the compiler from dropping a copy whose result nobody reads.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    gPerIteration.keep("copy sent", state, processCpuNanos() - cpu);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(MemcpyOfAFrame);

// Builds one wire message up front and feeds it again and again, so that only the receiving side
// is timed.
void FrameMessageReceived(benchmark::State& state) {
    usbtest::TestDevice device;
    Bench b(&device);
    // Record 0x0701: status word, 45 bytes of descriptor (data length at
    // 44), the 802.3 frame.
    std::vector<uint16_t> words(23 + kFrameBytes / 2, 0);
    // Word 22 lies at byte 44 and gets 1514 - 14 = 1500, the data without the Ethernet header.
    words[22] = kFrameBytes - 14;
    bytes::Builder payload;
    // There are 23 + 757 = 780 words, and the record number makes 781. With the length word itself
    // the payload is 1564 bytes.
    payload.u16(static_cast<uint16_t>(words.size() + 1));
    payload.u16(0x0701);
    for (uint16_t w : words) payload.u16(w);
    std::vector<uint8_t> wire(kWireHeaderSize + payload.size());
    USBBuildHeader(wire, 0, kMessageData, static_cast<uint16_t>(payload.size()));
    std::copy(payload.data().begin(), payload.data().end(), wire.begin() + kWireHeaderSize);
    // A bulk transfer made only of full 64-byte packets has no short packet to end it, so one byte
    // is added. The header, built before, still gives the true payload size.
    if (wire.size() % 64 == 0) wire.push_back(0);
    const uint64_t before = b.upper.frames;
    const int64_t cpu = processCpuNanos();
    for (auto _ : state) {
        // A refused message means the driver had no read waiting, and the run stops there.
        if (!device.feed(wire)) {
            state.SkipWithError("no read posted");
            break;
        }
        b.sched.runFor(sched::us(10));
    }
    gPerIteration.keep("received", state, processCpuNanos() - cpu);
    // Each message fed must have reached receiveFrame once; counting from before leaves out
    // earlier frames.
    if (b.upper.frames - before != uint64_t(state.iterations()))
        state.SkipWithError("a frame was lost");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(wire.size()));
}
BENCHMARK(FrameMessageReceived)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void MemcpyOfAReceivedMessage(benchmark::State& state) {
    // The same size as the received message before any padding: 4 bytes for length and record
    // number, 46 for 23 words, then the frame.
    const std::vector<uint8_t> wire(kWireHeaderSize + 4 + 46 + kFrameBytes, 0x5A);
    std::vector<uint8_t> out(wire.size());
    const int64_t cpu = processCpuNanos();
    for (auto _ : state) {
        std::memcpy(out.data(), wire.data(), wire.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    gPerIteration.keep("copy received", state, processCpuNanos() - cpu);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(wire.size()));
}
BENCHMARK(MemcpyOfAReceivedMessage);

double perIteration(const std::string& name) {
    return gPerIteration[name];
}

}  // namespace

// Runs the benchmarks, then prints each figure whose parts were all measured; a benchmark left out
// by a filter reads as 0 and its line is skipped. The limits are only printed beside the results
// and do not affect the exit code.
int main(int argc, char** argv) {
    if (!benchsupport::runBenchmarks(argc, argv)) return 1;
    const double record = perIteration("record"), sent = perIteration("sent"),
                 received = perIteration("received");
    const double copySent = perIteration("copy sent"), copyReceived = perIteration("copy received");
    // Figures are in nanoseconds: 2400 prints as 2.40 us, and against the limit of 3000 as ratio
    // 0.80.
    if (record > 0)
        std::printf("a record round trip: %.2f us of CPU; at most: 3 us; ratio %.2f\n",
                    record / 1000, record / 3000);
    if (sent > 0 && received > 0)
        std::printf("a frame sent plus received: %.2f us of CPU; at most: 2 us; ratio %.2f\n",
                    (sent + received) / 1000, (sent + received) / 2000);
    // Both sides are nanoseconds per frame, so the ratio says how many plain copies one sent frame
    // costs.
    if (sent > 0 && copySent > 0)
        std::printf(
            "a frame sent: %.2f us of CPU; a memcpy of it: %.1f ns; ratio %.0f (at most 150)\n",
            sent / 1000, copySent, sent / copySent);
    if (received > 0 && copyReceived > 0)
        std::printf(
            "a frame received: %.2f us of CPU; a memcpy of it: %.1f ns; ratio %.0f (at most 150)\n",
            received / 1000, copyReceived, received / copyReceived);
    return 0;
}
