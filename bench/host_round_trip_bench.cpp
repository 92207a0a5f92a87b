// One DeviceIoControl round trip from a tool through the host's socket to a
// miniport that answers at once (the host's test driver), beside a bare
// Unix-socket ping-pong that moves the same bytes each way; then their ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "machine/create_machine.h"
#include "machine/host/device_server.h"
#include "machine/host/host.h"
#include "machine/host_commands.h"
#include "platform/tests/host_probe.h"
#include "platform/tests/host_test_driver.h"
#include "platform/win32/host_protocol.h"
#include "platform/win32/host_socket.h"

namespace fs = std::filesystem;
namespace host = win32::host;

namespace {

// Each run of a benchmark: its iterations and nanoseconds per round trip.
std::map<std::string, std::vector<std::pair<int64_t, double>>> gRuns;

// The median of the measured repetitions (the runs of the most iterations;
// the shorter ones only found that count).
double medianPerCall(const std::string& name) {
    const auto& runs = gRuns[name];
    int64_t most = 0;
    for (const auto& [n, ns] : runs) most = std::max(most, n);
    std::vector<double> measured;
    for (const auto& [n, ns] : runs)
        if (n == most) measured.push_back(ns);
    std::sort(measured.begin(), measured.end());
    return measured.empty() ? 0 : measured[measured.size() / 2];
}

// The bytes each way of one request: its frame out, its reply's frame back.
size_t requestFrameBytes() {
    host::Request q;
    q.op = host::Op::Control;
    q.code = kUilDeviceControlCode;
    q.in.assign(4, 0);
    q.out.assign(kUilRequestBytes, 0);
    return host::kFrameHeader + host::encodeRequest(q).size();
}

size_t replyFrameBytes() {
    host::Reply r;
    r.op = host::Op::Control;
    r.out.assign(kUilRequestBytes, 0);
    return host::kFrameHeader + host::encodeReply(r).size();
}

// An XP machine with one adapter, its host on the real clock in a thread of
// its own, serving on the machine's socket.
class HostThread {
  public:
    HostThread() {
        std::string pattern = (fs::temp_directory_path() / "tarnet-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        machine::CreateOptions o;
        o.edition = win32::Edition::WinXP;
        if (!machine::createMachine(root_ / "machine", o).ok) std::abort();
        std::string error;
        machine::HostChoices choices;
        choices.driverModule = hosttest::kDriverModule;
        auto config = machine::currentHostConfig(choices, error);
        if (!config) std::abort();
        device_ = config->adapters.at(0).netCfgInstanceId;
        thread_ = std::thread([this, c = std::move(*config)] { serve(c); });
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return ready_; });
    }
    ~HostThread() {
        if (sched_) sched_->stop();
        thread_.join();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const std::string& device() const { return device_; }

  private:
    void serve(const machine::HostConfig& config) {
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
            sched_ = &sched;
            ready_ = true;
        }
        cv_.notify_all();
        sched.run();
        server.close();
        sched.runTask([&] { h.stop(); });
    }

    fs::path root_;
    std::string device_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool ready_ = false;
    sched::Scheduler* sched_ = nullptr;
};

template <class F>
void timed(benchmark::State& state, const char* name, F&& call) {
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) call();
    const auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    if (state.iterations()) gRuns[name].emplace_back(int64_t(state.iterations()), ns / double(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(requestFrameBytes() + replyFrameBytes()));
}

void DeviceIoControlThroughTheHostSocket(benchmark::State& state) {
    static HostThread machine;
    const win32::HANDLE device = hosttest::openDevice(machine.device());
    if (device == win32::INVALID_HANDLE_VALUE) {
        state.SkipWithError("the test driver's device does not open");
        return;
    }
    timed(state, "socket", [&] {
        const auto r = hosttest::sendProbe(device, UIL_FUNC_GET_INFO, 2);
        if (!r.ok) state.SkipWithError("the request failed");
        benchmark::DoNotOptimize(r.buffer.data());
    });
    win32::CloseHandle(device);
}

bool moveAll(int fd, uint8_t* data, size_t n, bool out) {
    for (size_t at = 0; at < n;) {
        const ssize_t k = out ? ::send(fd, data + at, n - at, MSG_NOSIGNAL) : ::recv(fd, data + at, n - at, 0);
        if (k <= 0) return false;
        at += size_t(k);
    }
    return true;
}

void BareUnixSocketPingPong(benchmark::State& state) {
    const size_t up = requestFrameBytes(), down = replyFrameBytes();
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
    timed(state, "bare", [&] {
        moveAll(fds[0], request.data(), up, true);
        moveAll(fds[0], reply.data(), down, false);
        benchmark::DoNotOptimize(reply.data());
    });
    ::shutdown(fds[0], SHUT_RDWR);
    echo.join();
    ::close(fds[0]);
    ::close(fds[1]);
}

BENCHMARK(DeviceIoControlThroughTheHostSocket)->UseRealTime()->Repetitions(5);
BENCHMARK(BareUnixSocketPingPong)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("TARNET_BIN_DIR", TARNET_BENCH_BIN_DIR, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double socket = medianPerCall("socket"), bare = medianPerCall("bare");
    if (socket > 0 && bare > 0)
        std::printf("DeviceIoControl through the host socket: %.1f us; bare Unix-socket ping-pong: %.1f us "
                    "(medians of 5); ratio %.2f (goal: at most 3)\n",
                    socket / 1000, bare / 1000, socket / bare);
    return 0;
}
