/*
 * Gives a test a temporary machine directory and runs every program on it with one environment
 * list. The constructor fills that list before its first tool call, because create finds the
 * directory through it. The destructor stops the host before it deletes the files the host works
 * on.
 */
#include "tests/cross_machine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include "platform/tests/temp_folder.h"

namespace crosstest {

namespace fs = std::filesystem;

CrossMachine::CrossMachine(win32::Edition edition, const std::string& binDir)
    : machineTool_(binDir + "/tarnet-machine") {
    root = win32::testing::makeTempFolder("tarnet-cross");
    // The GUI programs a test starts never wait for a person at a display.
    env = {"TARNET_MACHINE=" + (root / "machine").string(), "TARNET_BIN_DIR=" + binDir,
           "QT_QPA_PLATFORM=offscreen"};
    const ProgramRun made = tool({"create", "--os", std::string(win32::editionName(edition))});
    EXPECT_EQ(made.exit, 0) << made.output;
}

CrossMachine::~CrossMachine() {
    tool({"stop"});
    // With an error code remove_all reports a failed removal without throwing from the destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
}

ProgramRun CrossMachine::tool(const std::vector<std::string>& args) const {
    return runProgram(machineTool_, args, env);
}

}  // namespace crosstest
