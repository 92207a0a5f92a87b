// What a started host costs when nobody asks it anything, and what one run
// of the console utility (QCKIV52 M, a process of its own) costs it: the
// processor time of the host's thread, beside the most each may cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/round_trip_support.h"
#include "platform/win32/host_spawn.h"

using namespace benchsupport;
using namespace std::chrono;

namespace {

// At the goal of 0.1 percent, ten seconds allow the host's thread 10 ms of processor time.
constexpr auto kIdleSpan = seconds(10);
constexpr double kIdleGoalPercent = 0.1;
constexpr double kToolRunGoalMs = 1.0;

// Started by whichever benchmark asks first and shared by both, so a filtered run still gets its
// host. As a function static it lives until the process exits, when its destructor stops and joins
// the host's thread.
HostThread& machineHost() {
    static HostThread host;
    return host;
}

// Negative until the idle benchmark has run; main then leaves out its line, as it does when a
// filter skips the benchmark.
double gIdlePercent = -1;
std::vector<double> gToolRunsMs;

void IdleStartedHost(benchmark::State& state) {
    HostThread& host = machineHost();
    // Whatever starting left to do is over.
    std::this_thread::sleep_for(seconds(1));
    for (auto _ : state) {
        const auto cpuBefore = host.cpuTime();
        const auto wallBefore = steady_clock::now();
        std::this_thread::sleep_for(kIdleSpan);
        const double cpu = duration<double>(host.cpuTime() - cpuBefore).count();
        const double wall = duration<double>(steady_clock::now() - wallBefore).count();
        // For example, 5 ms of processor time over a 10 s wall span gives 0.05 percent, half the
        // goal. The wall time is measured, since a sleep may last longer than asked.
        gIdlePercent = 100 * cpu / wall;
        state.SetIterationTime(wall);
    }
    state.counters["host_cpu_percent"] = gIdlePercent;
}
// One iteration already lasts the whole span. Manual time makes the report use the wall time set
// in the loop.
BENCHMARK(IdleStartedHost)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// One run of QCKIV52 M against the host; false when it did not succeed.
bool runConsoleUtility(HostThread& host) {
    win32::SpawnPlan plan;
    plan.path = std::string(TARNET_BENCH_BIN_DIR) + "/QCKIV52";
    plan.args = {"M"};
    plan.env = {"TARNET_MACHINE=" + host.machineDir().string()};
    // The utility's standard output goes to the null device, so that it does not mix with the
    // benchmark's report.
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    plan.fds = {{quiet, 1}};
    const pid_t pid = win32::spawnProgram(plan);
    ::close(quiet);
    int status = 0;
    // The pid is tested first because waitpid takes zero or a negative pid as a wait for other
    // children. An end by a signal counts as failure, like a nonzero exit code.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void ConsoleUtilityRunCostsTheHost(benchmark::State& state) {
    HostThread& host = machineHost();
    for (auto _ : state) {
        const auto before = host.cpuTime();
        if (!runConsoleUtility(host)) {
            state.SkipWithError("QCKIV52 M did not succeed");
            return;
        }
        // Only the host thread's clock is read, so starting the process and the utility's own work
        // are not in the figure.
        gToolRunsMs.push_back(duration<double, std::milli>(host.cpuTime() - before).count());
    }
}
BENCHMARK(ConsoleUtilityRunCostsTheHost)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("TARNET_BIN_DIR", TARNET_BENCH_BIN_DIR, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gIdlePercent >= 0)
        std::printf(
            "an idle started host: %.3f%% of a CPU over %lld s; at most: %.1f%%; ratio %.2f\n",
            gIdlePercent, static_cast<long long>(kIdleSpan.count()), kIdleGoalPercent,
            gIdlePercent / kIdleGoalPercent);
    if (!gToolRunsMs.empty()) {
        std::sort(gToolRunsMs.begin(), gToolRunsMs.end());
        // With an even count this is the upper of the two middle values: of 20 runs, index 10, the
        // eleventh smallest.
        const double median = gToolRunsMs[gToolRunsMs.size() / 2];
        std::printf(
            "one run of QCKIV52 M costs the host: %.3f ms of CPU (median of %zu); at most: %.1f "
            "ms; ratio %.2f\n",
            median, gToolRunsMs.size(), kToolRunGoalMs, median / kToolRunGoalMs);
    }
    return 0;
}
