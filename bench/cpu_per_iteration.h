// The whole process's processor time per iteration of a benchmark, kept by
// name from its run of the most iterations (the shorter runs only found
// that count), for the figures a benchmark program prints at its end.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace benchsupport {

inline int64_t processCpuNanos() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A benchmark program's runs, before it prints its figures; false on an
// argument it does not know.
inline bool runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

class CpuPerIteration {
  public:
    // A run of state that took nanos of processor time.
    void keep(const std::string& name, const benchmark::State& state, int64_t nanos) {
        const int64_t n = int64_t(state.iterations());
        auto& kept = kept_[name];
        if (n > 0 && n >= kept.first) kept = {n, double(nanos) / double(n)};
    }
    // 0 when name never ran.
    double operator[](const std::string& name) const {
        auto it = kept_.find(name);
        return it == kept_.end() ? 0 : it->second.second;
    }

  private:
    std::map<std::string, std::pair<int64_t, double>> kept_;
};

}  // namespace benchsupport
