// The built programs, run as processes of their own against a machine made
// by the installer, as a set-up script runs them: without its host, so that
// the talks with the driver find none, and with the host that
// tarnet-machine start boots, whose driver they reach over its socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/tests/temp_machine.h"
#include "platform/win32/registry_path.h"
#include "regcfg/exit_codes.h"
#include "regcfg/profile_store.h"
#include "regcfg/tests/console_machine.h"

extern char** environ;

namespace regcfgtest {
namespace {

using namespace regcfg;

struct ProgramRun {
    int status = -1;  // what the exit status carries: the code's low 8 bits
    std::string out;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& machineDir) {
    const std::string path = std::string(REGCFG_PROGRAM_DIR) + "/" + program;
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> env{"TARNET_MACHINE=" + machineDir.string()};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("TARNET_MACHINE=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Standard output goes to a file, not a pipe: the host that
    // "tarnet-machine start" leaves running keeps its output open.
    const std::string outFile = (machineDir.parent_path() / "program-output").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (rc != 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::ifstream out(outFile, std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(out), {});
    return run;
}

struct ProgramCase {
    const char* program;
    std::vector<std::string> args;
    ExitCode code;
    std::string out;
};

// Each run in turn: its exit status and standard output.
void expectRuns(std::span<const ProgramCase> cases, const std::filesystem::path& machineDir) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + (c.args.empty() ? "" : c.args[0]));
        const ProgramRun run = runProgram(c.program, c.args, machineDir);
        EXPECT_EQ(run.status, static_cast<int>(c.code & 0xFF));
        EXPECT_EQ(run.out, c.out);
    }
}

class ConsolePrograms : public ::testing::Test {
  protected:
    win32::testing::TempMachine temp_;
    std::filesystem::path dir_ = temp_.root() / "installed";
};

TEST_F(ConsolePrograms, AnswerAMachineWithoutDriverThroughExitStatusOutputAtomsAndRegistry) {
    ConsoleMachine machine(dir_, MachineSetup{.driverRunning = false});
    const std::string text = textOf(homeRecord());
    const ProgramCase cases[] = {
        {"QCKIV52", {}, kExitUsage, ""},
        {"QCKIV52", {"V"}, kExitSuccess, "QCKIV52.EXE Variant 1, Version 7.64.42.338\n"},
        {"QCKIV51B", {"V"}, kExitSuccess, "QCKIV51.EXE Variant 2, Version 7.66.42.510\n"},
        {"QCKIV51B", {"!"}, kExitSuccess, ""},
        {"QCKIV52", {"#"}, kExitOneInstalled, ""},
        {"QCKIV52", {"M"}, kExitNoDriver, "XXXXXXXXXXXX"},
        {"QCKIV52", {"H", "2"}, kExitSuccess, kOfficeSsid},
        {"QCKIV52", {"E", text, "2"}, kExitSuccess, ""},
        {"QCKIV52", {"R", "0"}, kExitNoDriver, ""},
        {"QCKIV52", {"R", "2"}, kExitRadioBase + 0, ""},
    };
    expectRuns(cases, dir_);
    // What the programs left on the machine.
    EXPECT_EQ(atomNames(), std::vector<std::string>{"ONE INSTALLED"});
    EXPECT_EQ(readText(profileKeyPath(2), "Encryption"), text);
    EXPECT_EQ(win32::reg::readDword(win32::HKEY_LOCAL_MACHINE, machine.driverKey(), "DriverEnable"),
              0u);
}

// Boots the machine's host for as long as it lives.
class StartedHost {
  public:
    explicit StartedHost(const std::filesystem::path& dir) : dir_(dir) {
        started = runProgram("tarnet-machine", {"start"}, dir_);
    }
    ~StartedHost() { runProgram("tarnet-machine", {"stop"}, dir_); }
    StartedHost(const StartedHost&) = delete;
    StartedHost& operator=(const StartedHost&) = delete;
    ProgramRun started;

  private:
    std::filesystem::path dir_;
};

TEST_F(ConsolePrograms, ReachTheDriverOfTheStartedHost) {
    ConsoleMachine machine(dir_, MachineSetup{.driverRunning = false});
    const std::string mac = "02544E063001";  // the simulated card's own address
    {
        StartedHost host(dir_);
        ASSERT_EQ(host.started.status, 0) << host.started.out;
        const ProgramCase cases[] = {
            {"QCKIV52", {"M"}, kExitSuccess, mac},
            {"QCKIV52", {"H"}, kExitSuccess, kHomeSsid},
            {"QCKIV52", {"R", "0"}, kExitSuccess, ""},
            {"QCKIV52", {"R", "2"}, kExitRadioBase + 0, ""},
            {"QCKIV52", {"R", "1"}, kExitSuccess, ""},
            {"QCKIV52", {"W", "abcde"}, kExitSuccess, ""},
            {"QCKIV52", {"w", "0102030405", "Office"}, kExitSuccess, ""},
            {"QCKIV51B", {"M"}, kExitWrongDriver, "XXXXXXXXXXXX"},
            {"QCKIV51B", {"R", "0"}, kExitWrongDriver, ""},
            {"QCKIV52", {"M"}, kExitSuccess, mac},
        };
        expectRuns(cases, dir_);
    }
    EXPECT_EQ(readText(profileKeyPath(1), "Encryption"), textOf(withKeyOne(homeRecord(), "abcde")));
    EXPECT_EQ(readText(profileKeyPath(2), "Encryption"),
              textOf(withKeyOne(officeRecord(), "\x01\x02\x03\x04\x05")));
    EXPECT_EQ(win32::reg::readDword(win32::HKEY_LOCAL_MACHINE, machine.driverKey(), "DriverEnable"),
              1u);
}

}  // namespace
}  // namespace regcfgtest
