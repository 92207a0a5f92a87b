/*
 * Gives each test fresh library state and makes a work directory under the temporary machine's
 * root the process's current one. The log helpers use the same directory.
 */
#include "configapi/tests/store_machine.h"

#include <fstream>
#include <iterator>

#include "adapter/tests/access_fixture.h"
#include "configapi/library_state.h"

namespace configapitest {

namespace fs = std::filesystem;

StoreMachine::StoreMachine(win32::Edition edition)
    : machine_(win32::testing::TempMachine::Options{edition, false}) {
    resetLibraryState();
    fs::create_directories(workDir());
    fs::current_path(workDir());
}

StoreMachine::~StoreMachine() {
    // Runs before machine_ is destroyed, so the state is let go while the machine still exists.
    resetLibraryState();
}

std::string StoreMachine::installAdapter() {
    return accesstest::installAdapter(accesstest::adapterOf(accesstest::usbId(), kInstanceId));
}

void StoreMachine::createLogFile() const {
    std::ofstream(workDir() / "qllog.txt");
}

std::string StoreMachine::rawLogContent() const {
    std::ifstream in(workDir() / "qllog.txt", std::ios::binary);
    // A missing file reads as an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string StoreMachine::logContent() const {
    std::string raw = rawLogContent(), out;
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) out += raw[i];
    return out;
}

}  // namespace configapitest
