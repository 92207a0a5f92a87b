// What the round-trip benchmarks share: a machine's host on the real clock in
// a thread of its own serving the machine's socket, the timing of each run,
// and a bare Unix-socket ping-pong to set beside a whole-stack round trip.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "machine/host/host.h"
#include "platform/sched/scheduler.h"

namespace benchsupport {

struct HostThreadOptions {
    std::optional<std::string> driverModule;    // the edition's own when not given
    std::optional<sched::Nanos> answerLatency;  // the adapter's own when not given
};

// An XP machine with one adapter in a fresh directory, made the process's
// machine; its host started and serving until the destructor.
class HostThread {
  public:
    explicit HostThread(HostThreadOptions options = {});
    ~HostThread();
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;
    const std::string& device() const { return device_; }  // adapter 1's NetCfgInstanceId
    std::filesystem::path machineDir() const { return root_ / "machine"; }
    // The processor time the host's thread has used so far.
    std::chrono::nanoseconds cpuTime() const;

  private:
    void serve(const machine::HostConfig& config);

    std::filesystem::path root_;
    std::string device_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool ready_ = false;
    sched::Scheduler* sched_ = nullptr;
};

// Runs call once per iteration and keeps the run's nanoseconds per call
// under name; bytesEachWay counts as processed per call.
void timed(benchmark::State& state, const std::string& name, size_t bytesPerCall,
           const std::function<void()>& call);
// The median of name's measured repetitions, in nanoseconds per call.
double medianPerCall(const std::string& name);

// up bytes one way, down bytes back, through a socket pair to an echo thread.
void bareUnixSocketPingPong(benchmark::State& state, const std::string& name, size_t up,
                            size_t down);

// The request frame of an 8204-byte request out, and its reply's frame back.
size_t requestFrameBytes();
size_t replyFrameBytes();

inline constexpr int kRepetitions = 9;

// A benchmark program's main: the bin folder for the modules, the
// benchmarks it defines and then the bare ping-pong ("bare") of the same
// bytes, each with kRepetitions, taking turns; then "what: a us; bare Unix-socket
// ping-pong: b us (medians of n); ratio r" and the goal, when both were
// measured (name: the program's own timed run).
int roundTripMain(int argc, char** argv, const char* binDir, const char* what,
                  const std::string& name, const char* goal);

}  // namespace benchsupport
