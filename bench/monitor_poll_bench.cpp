// The status monitor's one-second poll (open the session, poll the card,
// close) on a linked XP adapter whose identities are cached, through the
// whole stack to a host whose adapter answers at once; beside it, in the
// same run, one whole-stack get of the own channel. Printed: the poll's
// monitor-thread CPU against the 1 ms goal, and the poll's wall time over
// its requests' worth of gets: what the monitor adds, whatever the host
// costs. Then the program itself with the real load, SMKIV /m in the tray of
// the same started machine with its view (offscreen) and its desktop
// publisher: its processor time per second, all its threads, beside the
// poll's once a second and the 2 ms goal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "adapter/lib/driver_connection.h"
#include "adapter/lib/os_type.h"
#include "bench/round_trip_support.h"
#include "machine/programs/desktop_file.h"
#include "monitor/poll.h"
#include "monitor/resources.h"
#include "monitor/session.h"
#include "monitor/tests/inert_areas.h"
#include "platform/win32/host_spawn.h"
#include "platform/win32/modules.h"

using namespace benchsupport;

namespace {

constexpr uint16_t kOwnChannel = 0xFC03;
constexpr double kGoalNs = 1e6;
constexpr int kTraySeconds = 30;
constexpr double kTrayGoalMs = 2.0;

double nowNs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

// Counts what crosses the seam.
class CountingSeam final : public monitor::RequestSeam {
  public:
    bool usesRelay(uint32_t osType) const override { return inner_.usesRelay(osType); }
    explicit CountingSeam(monitor::RequestSeam& inner) : inner_(inner) {}
    uint64_t requests = 0;
    uint32_t connect(std::string_view c, DeviceIds ids) override {
        return ++requests, inner_.connect(c, ids);
    }
    uint32_t connectTest(std::string_view c) override { return ++requests, inner_.connectTest(c); }
    uint32_t globalConnect() override { return ++requests, inner_.globalConnect(); }
    uint32_t globalDisconnect() override { return ++requests, inner_.globalDisconnect(); }
    void globalClose() override { inner_.globalClose(); }
    uint32_t disconnect() override { return ++requests, inner_.disconnect(); }
    uint32_t action(uint16_t code) override { return ++requests, inner_.action(code); }
    uint32_t getInfo(std::span<uint16_t> ltv) override { return ++requests, inner_.getInfo(ltv); }
    uint32_t putInfo(std::span<uint16_t> ltv) override { return ++requests, inner_.putInfo(ltv); }
    uint32_t sendDiagMsg(std::span<const uint8_t> f, uint16_t t) override {
        return ++requests, inner_.sendDiagMsg(f, t);
    }

  private:
    monitor::RequestSeam& inner_;
};

struct PollRun {
    double wall, thread, process, requests;
};
std::vector<PollRun> pollRuns;
std::vector<double> getRuns;

HostThread& host() {
    static HostThread machine({std::nullopt, sched::Nanos{0}});
    return machine;
}

void OnePoll(benchmark::State& state) {
    host();
    auto library = monitor::makeLibrarySeam();
    CountingSeam seam(*library);
    monitor::testing::InertAreas later;
    monitor::Monitor m(seam, later);
    if (!monitor::LoadResourceLibrary(m, "C:\\Program Files\\Tarnet\\smkivnls.dll")) {
        state.SkipWithError("the resource library does not load");
        return;
    }
    using Table = const char* const* (*)();
    if (auto table =
            reinterpret_cast<Table>(win32::GetProcAddress(m.resourceLibrary, "GetpOemCis")))
        m.oemIdentityTable = table();
    monitor::ResetMonitorState(m);
    auto poll = [&] {
        monitor::OpenSession(m);
        monitor::PollCardStatus(m);
        monitor::CloseSession(m);
    };
    // Until linked, with the identities and ranges read once.
    for (int i = 0; i < 100 && m.card.state < 28; ++i) {
        poll();
        if (m.card.state < 28) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (m.card.state < 28) state.SkipWithError("the adapter did not link");
    double wall = 0, thread = 0, process = 0;
    uint64_t requests = 0, polls = 0;
    for (auto _ : state) {
        const uint64_t before = seam.requests;
        const double w0 = nowNs(CLOCK_MONOTONIC), t0 = nowNs(CLOCK_THREAD_CPUTIME_ID),
                     p0 = nowNs(CLOCK_PROCESS_CPUTIME_ID);
        poll();
        wall += nowNs(CLOCK_MONOTONIC) - w0;
        thread += nowNs(CLOCK_THREAD_CPUTIME_ID) - t0;
        process += nowNs(CLOCK_PROCESS_CPUTIME_ID) - p0;
        requests += seam.requests - before;
        ++polls;
    }
    if (polls)
        pollRuns.push_back(
            {wall / polls, thread / polls, process / polls, double(requests) / polls});
    monitor::FreeResourceLibrary(m);
}

void WholeStackGet(benchmark::State& state) {
    host();
    if (uil_connect("KIV") != UIL_SUCCESS) {
        state.SkipWithError("the tool does not connect to the driver");
        return;
    }
    double wall = 0;
    uint64_t gets = 0;
    for (auto _ : state) {
        std::array<uint16_t, 3> ltv{2, kOwnChannel, 0};
        const double w0 = nowNs(CLOCK_MONOTONIC);
        if (uil_get_info(ltv) != UIL_SUCCESS) state.SkipWithError("the get failed");
        wall += nowNs(CLOCK_MONOTONIC) - w0;
        ++gets;
    }
    if (gets) getRuns.push_back(wall / gets);
    uil_disconnect();
}

// The processor time of a process so far, all its threads, from the
// kernel's scheduler statistics (nanoseconds on a CPU).
double processCpuNs(pid_t pid) {
    double total = 0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        double ns = 0;
        if (std::ifstream(task.path() / "schedstat") >> ns) total += ns;
    }
    return total;
}

pid_t startMonitor(const std::vector<std::string>& args) {
    win32::SpawnPlan plan;
    plan.path = std::string(TARNET_BENCH_BIN_DIR) + "/SMKIV";
    plan.args = args;
    plan.env = {"TARNET_MACHINE=" + host().machineDir().string(), "TARNET_UI=offscreen",
                "QT_QPA_PLATFORM=offscreen"};
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    plan.fds = {{quiet, 1}, {quiet, 2}};
    const pid_t pid = win32::spawnProgram(plan);
    ::close(quiet);
    return pid;
}

int waitExit(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double trayMsPerSecond = -1;

void TrayMonitor(benchmark::State& state) {
    host();
    const pid_t pid = startMonitor({"/m"});
    if (pid <= 0) {
        state.SkipWithError("SMKIV does not start");
        return;
    }
    // Its windows published, and its first ticks (the card linked, the
    // identities read) over.
    const auto file = machine::desktopFile(pid);
    for (int i = 0; i < 100 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (auto _ : state) {
        const double cpu0 = processCpuNs(pid), w0 = nowNs(CLOCK_MONOTONIC);
        std::this_thread::sleep_for(std::chrono::seconds(kTraySeconds));
        const double cpu = processCpuNs(pid) - cpu0, wall = nowNs(CLOCK_MONOTONIC) - w0;
        trayMsPerSecond = cpu / 1e6 / (wall / 1e9);
        state.SetIterationTime(wall / 1e9);
    }
    state.counters["cpu_ms_per_s"] = trayMsPerSecond;
    if (waitExit(startMonitor({"/q"})) != 0 || waitExit(pid) != 0)
        state.SkipWithError("SMKIV /q did not end the monitor");
}

template <typename T, typename F>
double median(const std::vector<T>& runs, F field) {
    std::vector<double> v;
    for (const T& r : runs) v.push_back(field(r));
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

BENCHMARK(OnePoll)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(WholeStackGet)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(TrayMonitor)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("TARNET_BIN_DIR", TARNET_BENCH_BIN_DIR, 0);
    // One CPU for the program and its host thread, so that the figures are
    // those of one processor, as the machine had.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<int>(std::max(sched_getcpu(), 0)), &one);
    sched_setaffinity(0, sizeof one, &one);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double wall = median(pollRuns, [](const PollRun& r) { return r.wall; });
    const double thread = median(pollRuns, [](const PollRun& r) { return r.thread; });
    const double process = median(pollRuns, [](const PollRun& r) { return r.process; });
    const double requests = median(pollRuns, [](const PollRun& r) { return r.requests; });
    const double get = median(getRuns, [](double g) { return g; });
    if (wall <= 0 || get <= 0) return 0;
    std::printf(
        "one poll: %.1f us wall, %.1f us monitor-thread CPU, %.1f us process CPU, %.0f requests "
        "(medians of %d)\n",
        wall / 1000, thread / 1000, process / 1000, requests, kRepetitions);
    std::printf("monitor-thread CPU per poll: %.1f us; goal 1000 us; ratio %.2f\n", thread / 1000,
                thread / kGoalNs);
    std::printf("whole-stack get: %.1f us; poll / (%.0f x get): %.2f\n", get / 1000, requests,
                wall / (requests * get));
    if (trayMsPerSecond < 0) return 0;
    // The monitor polls once a second.
    const double pollMsPerSecond = thread / 1e6;
    std::printf(
        "SMKIV /m in the tray, offscreen, its view and publisher: %.2f ms CPU per s over %d s; "
        "the poll alone, once a second: %.2f ms per s; ratio %.1f\n",
        trayMsPerSecond, kTraySeconds, pollMsPerSecond, trayMsPerSecond / pollMsPerSecond);
    std::printf("SMKIV /m in the tray: %.2f ms CPU per s; goal %.1f ms; ratio %.2f\n",
                trayMsPerSecond, kTrayGoalMs, trayMsPerSecond / kTrayGoalMs);
    return 0;
}
