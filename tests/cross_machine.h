// A machine of its own for a test that crosses processes: made with
// tarnet-machine create in a fresh directory, its host stopped and the
// directory removed at the end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/machine_env.h"
#include "tests/run_program.h"

namespace crosstest {

struct CrossMachine {
    std::filesystem::path root;
    std::vector<std::string> env;  // TARNET_MACHINE and TARNET_BIN_DIR for the programs run

    // binDir: where tarnet-machine and the modules are.
    CrossMachine(win32::Edition edition, const std::string& binDir);
    ~CrossMachine();
    CrossMachine(const CrossMachine&) = delete;
    CrossMachine& operator=(const CrossMachine&) = delete;

    ProgramRun tool(const std::vector<std::string>& args) const;
    ProgramRun program(const std::string& path, const std::vector<std::string>& args) const {
        return runProgram(path, args, env);
    }

  private:
    std::string machineTool_;
};

}  // namespace crosstest
