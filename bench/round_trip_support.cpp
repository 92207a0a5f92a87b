/*
 * Runs a machine's host on a thread of its own and times calls against it, beside a plain socket
 * exchange of the same size. HostThread's constructor returns only once serve has the socket
 * listening and has published its scheduler; the destructor stops that scheduler, and serve then
 * takes down what it built. Timed runs gather by name in one map shared by the process, which
 * timed fills and medianPerCall reads. roundTripMain ties these together: it adds the bare
 * exchange, runs everything, then compares the two medians.
 */
#include "bench/round_trip_support.h"

#include <pthread.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "adapter/shared/uil_codes.h"
#include "adapter/shared/uil_request.h"
#include "machine/create_machine.h"
#include "machine/host/device_server.h"
#include "machine/host_commands.h"
#include "platform/tests/temp_folder.h"
#include "platform/win32/host_protocol.h"
#include "platform/win32/host_socket.h"

namespace benchsupport {

namespace fs = std::filesystem;
namespace host = win32::host;

namespace {

// Each run of a benchmark: its iterations and nanoseconds per call.
std::map<std::string, std::vector<std::pair<int64_t, double>>> gRuns;

// A stream socket may take or give only part of the bytes, so this loops until all n have moved.
// False means an error or, on receiving, that the peer has shut down. MSG_NOSIGNAL turns a write
// to a closed peer into an error return instead of a SIGPIPE that would end the process.
bool moveAll(int fd, uint8_t* data, size_t n, bool out) {
    for (size_t at = 0; at < n;) {
        const ssize_t k =
            out ? ::send(fd, data + at, n - at, MSG_NOSIGNAL) : ::recv(fd, data + at, n - at, 0);
        if (k <= 0) return false;
        at += size_t(k);
    }
    return true;
}

}  // namespace

// A setup failure aborts, since nothing can be measured without the machine. The thread starts
// only after the folder exists and the configuration is complete, because serve uses both.
HostThread::HostThread(HostThreadOptions options) {
    root_ = win32::testing::makeTempFolder("tarnet-bench");
    machine::CreateOptions o;
    o.edition = win32::Edition::WinXP;
    if (!machine::createMachine(root_ / "machine", o).ok) std::abort();
    std::string error;
    machine::HostChoices choices;
    choices.driverModule = options.driverModule;
    auto config = machine::currentHostConfig(choices, error);
    if (!config) std::abort();
    if (options.answerLatency)
        for (auto& a : config->adapters) a.device.answerLatency = *options.answerLatency;
    // Read before the next line moves the configuration into the thread.
    device_ = config->adapters.at(0).netCfgInstanceId;
    thread_ = std::thread([this, c = std::move(*config)] { serve(c); });
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers a spurious wakeup, and also a host that was ready before this wait
    // began.
    cv_.wait(lock, [&] { return ready_; });
}

HostThread::~HostThread() {
    // Stopping makes run() return in serve, which then closes the server and stops the host. The
    // join must come before the folder is removed, as the host works in it until then.
    if (sched_) sched_->stop();
    thread_.join();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

// Reads the CPU clock of that one thread, so it can be called from another thread while the host
// runs. Zero stands for a clock that could not be read. The cast is needed because native_handle()
// is not const.
std::chrono::nanoseconds HostThread::cpuTime() const {
    clockid_t clock;
    timespec t{};
    if (::pthread_getcpuclockid(const_cast<std::thread&>(thread_).native_handle(), &clock) != 0 ||
        ::clock_gettime(clock, &t) != 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The thread's whole life. The scheduler, host and server are locals here, so they are built, used
// and destroyed on this thread, and the server is closed before the host it serves is stopped.
void HostThread::serve(const machine::HostConfig& config) {
    sched::Scheduler sched(sched::Scheduler::Clock::Real);
    machine::Host h(sched, config);
    bool started = false;
    sched.runTask([&] { started = h.start().ok; });
    std::string error;
    auto listener = host::listenHost(root_ / "machine", error);
    if (!started || !listener) std::abort();
    machine::DeviceServer server(sched, h.devices());
    server.serve(std::move(*listener), {});
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Points at a local of this function, valid until serve returns. It is set under the same
        // lock as ready_, so the constructor's thread sees both together.
        sched_ = &sched;
        ready_ = true;
    }
    cv_.notify_all();
    sched.run();
    server.close();
    sched.runTask([&] { h.stop(); });
}

// One clock reading on each side of the whole loop keeps the clock's cost out of the single call:
// 1000 calls in 5 ms are kept as 5000 ns per call. Each run of the benchmark adds its own entry
// under the name.
void timed(benchmark::State& state, const std::string& name, size_t bytesPerCall,
           const std::function<void()>& call) {
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) call();
    const auto ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    // A run without iterations is not kept, which also avoids a division by zero.
    if (state.iterations())
        gRuns[name].emplace_back(int64_t(state.iterations()), ns / double(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerCall));
}

// The runs of the most iterations; the shorter ones only found that count.
double medianPerCall(const std::string& name) {
    // A name never timed gets an empty entry here and the result is 0, which roundTripMain takes
    // as not measured. With runs of 1, 100 and nine times 5000 iterations, only the nine count.
    const auto& runs = gRuns[name];
    int64_t most = 0;
    for (const auto& [n, ns] : runs) most = std::max(most, n);
    std::vector<double> measured;
    for (const auto& [n, ns] : runs)
        if (n == most) measured.push_back(ns);
    std::sort(measured.begin(), measured.end());
    return measured.empty() ? 0 : measured[measured.size() / 2];
}

// The echo thread answers only after a whole request has arrived, so each call is one full
// exchange. At the end the shutdown makes its blocked receive return, which ends its loop. The
// descriptors are closed only after the join, so the thread cannot use a closed one.
void bareUnixSocketPingPong(benchmark::State& state, const std::string& name, size_t up,
                            size_t down) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    std::thread echo([&] {
        std::vector<uint8_t> in(up), out(down, 0x5A);
        while (moveAll(fds[1], in.data(), up, false) && moveAll(fds[1], out.data(), down, true)) {
        }
    });
    std::vector<uint8_t> request(up, 0xA5), reply(down);
    timed(state, name, up + down, [&] {
        moveAll(fds[0], request.data(), up, true);
        moveAll(fds[0], reply.data(), down, false);
        benchmark::DoNotOptimize(reply.data());
    });
    ::shutdown(fds[0], SHUT_RDWR);
    echo.join();
    ::close(fds[0]);
    ::close(fds[1]);
}

// Every byte of the request sent: what a buffer without a zero tail costs.
size_t requestFrameBytes() {
    host::Request q;
    q.op = host::Op::Control;
    q.code = kUilDeviceControlCode;
    q.in.assign(4, 0);
    q.out.assign(kUilRequestBytes, 0xFF);
    return host::kFrameHeader + host::encodeRequest(q).size();
}

size_t replyFrameBytes() {
    return host::kFrameHeader + host::controlReplyBodyBytes(kUilRequestBytes);
}

int roundTripMain(int argc, char** argv, const char* binDir, const char* what,
                  const std::string& name, const char* goal) {
    ::setenv("TARNET_BIN_DIR", binDir, 0);
    benchmark::RegisterBenchmark("BareUnixSocketPingPong",
                                 [](benchmark::State& state) {
                                     bareUnixSocketPingPong(state, "bare", requestFrameBytes(),
                                                            replyFrameBytes());
                                 })
        ->UseRealTime()
        ->Repetitions(kRepetitions);
    // The figure and its baseline take turns, repetition by repetition, so
    // that a machine busy for a while weighs on both alike.
    std::vector<char*> args(argv, argv + argc);
    // A writable static array, because Initialize takes char pointers that are not const.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, ahead of the caller's own arguments.
    args.insert(args.begin() + 1, interleave);
    // Counted before the closing null pointer is added, which ends the array as in argv but is no
    // argument.
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double stack = medianPerCall(name), bare = medianPerCall("bare");
    // A filter can leave either one unmeasured, and its median is then 0. For example, 30000 ns
    // over 10000 ns prints as 30.0 us, 10.0 us and ratio 3.00.
    if (stack > 0 && bare > 0)
        std::printf(
            "%s: %.1f us; bare Unix-socket ping-pong: %.1f us (medians of %d); ratio %.2f%s\n",
            what, stack / 1000, bare / 1000, kRepetitions, stack / bare, goal);
    return 0;
}

}  // namespace benchsupport
