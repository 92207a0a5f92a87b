// Runs a program of the build as its own process and keeps what it printed
// (standard output and error together), for the tests that cross processes.
#pragma once

#include <string>
#include <vector>

namespace crosstest {

struct ProgramRun {
    int exit = -1;  // -1 when it did not end normally
    std::string output;
};

// env: NAME=VALUE entries added to (and replacing those of) this process's.
ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::vector<std::string>& env);

// A program left running: its output is read as it comes.
class RunningProgram {
  public:
    RunningProgram(const std::string& path, const std::vector<std::string>& args,
                   const std::vector<std::string>& env);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Reads until the output holds text (true) or it ends or the limit passes.
    bool waitFor(const std::string& text, int limitMs = 20000);
    void signal(int sig);
    // Reads to the end and waits for the exit.
    ProgramRun finish();
    const std::string& output() const { return output_; }

  private:
    bool readSome(int limitMs);
    int pid_ = -1;
    int fd_ = -1;
    std::string output_;
};

}  // namespace crosstest
