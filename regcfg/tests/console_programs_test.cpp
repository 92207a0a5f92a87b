// The built programs, run as processes of their own against a machine made
// by the installer, as a set-up script runs them. No driver runs there (the
// machine's host is not started), so the talks with the driver find none.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ProgramRun run;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, n);
    ::close(pipeFds[0]);
    if (rc != 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

class ConsolePrograms : public ::testing::Test {
  protected:
    win32::testing::TempMachine temp_;
    std::filesystem::path dir_ = temp_.root() / "installed";
};

TEST_F(ConsolePrograms, AnswerAMachineWithoutDriverThroughExitStatusOutputAtomsAndRegistry) {
    ConsoleMachine machine(dir_, MachineSpec{.driverRunning = false});
    const std::string text = textOf(homeRecord());
    const struct {
        const char* program;
        std::vector<std::string> args;
        ExitCode code;
        std::string out;
    } cases[] = {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + (c.args.empty() ? "" : c.args[0]));
        const ProgramRun run = runProgram(c.program, c.args, dir_);
        EXPECT_EQ(run.status, static_cast<int>(c.code & 0xFF));
        EXPECT_EQ(run.out, c.out);
    }
    // What the programs left on the machine.
    EXPECT_EQ(atomNames(), std::vector<std::string>{"ONE INSTALLED"});
    EXPECT_EQ(readText(profileKey(2), "Encryption"), text);
    EXPECT_EQ(win32::reg::readDword(win32::HKEY_LOCAL_MACHINE, machine.driverKey(), "DriverEnable"),
              0u);
}

}  // namespace
}  // namespace regcfgtest
