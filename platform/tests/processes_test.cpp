// Starting programs: where they are found, their command lines, waits and
// exit codes, in-process on the simulated clock and as real children, and
// the machine's process log.
#include "platform/win32/processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"
#include "platform/win32/modules.h"
#include "platform/win32/mutexes.h"
#include "platform/win32/process_log.h"
#include "platform/win32/program_image.h"
#include "platform/win32/time.h"

using namespace win32;
using win32::testing::TempMachine;
namespace fs = std::filesystem;

namespace {

// Has a blank in its path, so command lines must quote it, and has no ".exe", which a start must
// not need.
constexpr const char* kEcho = "C:\\Program Files\\Tarnet\\PROCECHO";

// The one child of a host process (the runner's program).
pid_t childOf(pid_t pid) {
    // Linux lists here the children that this thread of the process started; the task with the
    // process's own number is its main thread.
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    long child = 0;
    in >> child;
    // Stays 0 if the list is empty or cannot be read, so the caller must check before using it as
    // a process number.
    return static_cast<pid_t>(child);
}

struct Processes : ::testing::Test {
    TempMachine machine;
    // The scheduler whose simulated clock the waits follow; the tests start programs and wait for
    // them inside its runTask.
    sched::Scheduler cpu;
    void SetUp() override {
        ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0);
        machine.write("machine/c/Data/notes.txt", "text");
        fs::create_directories(machine.dir() / "c/Tools");
        fs::create_directories(machine.dir() / "c/Work Dir");
    }
    // The registration is not tied to the fixture, and one test's handler holds references to its
    // locals, so it must not stay behind for the next test.
    void TearDown() override { unregisterInProcessProgram("C:\\Tools\\fake.exe"); }

    // Starts a command line; the error, or 0 with the information filled.
    static DWORD start(std::string line, PROCESS_INFORMATION& pi, const char* app = nullptr,
                       const char* dir = nullptr) {
        // CreateProcess takes a writable command line, hence the copy in line. An empty one is
        // passed as null, which together with a null app leaves no program to start.
        return CreateProcess(app, line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, dir, nullptr, &pi)
                   ? 0
                   : GetLastError();
    }
    // A start gives two handles, process and thread, and each must be closed on its own.
    static void closeBoth(PROCESS_INFORMATION& pi) {
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
};

TEST_F(Processes, ProgramsAreFoundByFullPathOnly) {
    registerInProcessProgram("C:\\Tools\\fake.exe", [](const ProgramStart&) { return 0u; });
    struct Case {
        const char* line;
        const char* dir;
        DWORD error;
    } cases[] = {
        {"PROCECHO 0 0", nullptr, ERROR_FILE_NOT_FOUND},  // never searched
        {"fake.exe", nullptr, ERROR_FILE_NOT_FOUND},
        {"Tools\\fake.exe", nullptr, ERROR_FILE_NOT_FOUND},  // relative
        {"C:\\Tools\\none.exe", nullptr, ERROR_FILE_NOT_FOUND},
        {"C:\\Missing\\x.exe", nullptr, ERROR_PATH_NOT_FOUND},
        {"C:\\Data", nullptr, ERROR_ACCESS_DENIED},
        {"C:\\Data\\notes.txt", nullptr, ERROR_BAD_EXE_FORMAT},
        {"C:\\Tools\\fake.exe", "C:\\Nowhere", ERROR_DIRECTORY},
        {"C:\\Tools\\fake.exe", "C:\\Data\\notes.txt", ERROR_DIRECTORY},
        {"c:\\tools\\FAKE.EXE a", nullptr, 0},
        {"C:\\Tools\\fake", "C:\\Work Dir", 0},  // ".exe" tried
        {"\"C:\\Program Files\\Tarnet\\PROCECHO\" 0 0", nullptr, 0},
        {"\"C:\\Program Files\\Tarnet\\PROCECHO.exe\" 0 0", nullptr, ERROR_FILE_NOT_FOUND},
    };
    // Rows with an error stop before any handle exists; the others must end within the wait and
    // have both handles closed.
    cpu.runTask([&] {
        for (const Case& c : cases) {
            PROCESS_INFORMATION pi{};
            EXPECT_EQ(start(c.line, pi, nullptr, c.dir), c.error) << c.line;
            if (c.error) continue;
            EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0) << c.line;
            closeBoth(pi);
        }
        PROCESS_INFORMATION pi{};
        EXPECT_EQ(start("", pi), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        // Makes the next start fail although this very program started well in the table above. It
        // is turned off again so that later tests can start programs.
        setProcessCreationFails(true);
        EXPECT_EQ(start("C:\\Tools\\fake.exe", pi), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        setProcessCreationFails(false);
    });
}

TEST_F(Processes, AnInProcessProgramRunsOnTheSimulatedClock) {
    std::vector<std::string> seen;
    // This runs as the started program, so the calls inside must see its own command line and
    // module path, not those of the test. What it sees is kept in seen and compared at the end.
    registerInProcessProgram("C:\\Tools\\fake.exe", [&](const ProgramStart& s) -> DWORD {
        seen.push_back(GetCommandLine());
        char path[260];
        GetModuleFileName(nullptr, path, sizeof path);
        seen.push_back(path);
        seen.push_back(s.directory);
        seen.push_back(std::to_string(s.show));
        CreateMutex(nullptr, TRUE, "held.by.fake");  // never closed: its end closes it
        Sleep(3000);
        return 0xC0000135;
    });
    cpu.runTask([&] {
        PROCESS_INFORMATION pi{};
        STARTUPINFOA si{};
        si.cb = sizeof si;
        // The show value counts only with this flag set; its 0 must arrive as the "0" at the end
        // of seen.
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = 0;
        // Spelled unlike the application name on purpose: the command line reaches the program
        // unchanged, while its module path follows the application name.
        char line[] = "C:\\TOOLS\\fake.exe /release_all \"x y\"";
        ASSERT_TRUE(CreateProcess("C:\\Tools\\fake.exe", line, nullptr, nullptr, FALSE, 0, nullptr,
                                  "C:\\Work Dir", &si, &pi));
        EXPECT_NE(pi.dwProcessId, 0u);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_EQ(code, STILL_ACTIVE);
        // Taken before the first wait, so that the 1000 ms that time out and the 2000 ms still
        // left add up to the program's Sleep of 3000.
        const DWORD t0 = GetTickCount();
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 1000), WAIT_TIMEOUT);
        // The name exists as long as the program runs. The probe is closed at once, or it would
        // keep the name alive itself and spoil the check after the end.
        HANDLE probe = CreateMutex(nullptr, FALSE, "held.by.fake");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        CloseHandle(probe);
        // The thread handle is signalled at the end of the program just like the process handle.
        EXPECT_EQ(WaitForSingleObject(pi.hThread, INFINITE), WAIT_OBJECT_0);
        // An exact figure is possible because the clock is simulated; real time would add some
        // delay.
        EXPECT_EQ(GetTickCount() - t0, 3000u);
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_EQ(code, 0xC0000135u);  // all 32 bits
        // Error 0 means that this call made the mutex anew, so the end of the program did close
        // the handle it left open.
        probe = CreateMutex(nullptr, FALSE, "held.by.fake");
        EXPECT_EQ(GetLastError(), 0u);
        CloseHandle(probe);
        closeBoth(pi);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"C:\\TOOLS\\fake.exe /release_all \"x y\"",
                                              "C:\\Tools\\fake.exe", "C:\\Work Dir", "0"}));
    const auto log = readProcessLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].start.program, "C:\\Tools\\fake.exe");
    EXPECT_TRUE(log[0].start.inProcess);
    EXPECT_EQ(log[0].start.directory, "C:\\Work Dir");
    EXPECT_EQ(log[0].exitCode, 0xC0000135u);
    EXPECT_FALSE(log[0].running);
}

TEST_F(Processes, ARealChildSeesItsStartAndEndsWithItsCode) {
    // The child ends with 7 after 300 ms. The "-" takes the place where PROCECHO looks for
    // "mutex"; the rest tries blanks, an escaped quote, plain backslashes and bytes above 127.
    std::string line =
        std::string("\"") + kEcho + "\" 7 300 - \"a b\" \"q\\\"uote\" back\\slash\\ \xE4\xF6";
    PROCESS_INFORMATION pi{};
    cpu.runTask([&] {
        ASSERT_EQ(start(line, pi, nullptr, "C:\\Work Dir"), 0u);
        // A timeout of 0 only asks and does not wait; the child still has its 300 ms to go.
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_EQ(code, STILL_ACTIVE);
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_EQ(code, 7u);
        closeBoth(pi);
    });
    // The runner logs the end; it may land just after the exit is seen.
    std::vector<ProcessRecord> log;
    // Looks up to 200 times, 10 ms apart, so about two seconds at most, and stops as soon as the
    // end is logged.
    for (int i = 0; i < 200 && (log.empty() || !log[0].ended); ++i) {
        ::usleep(10000);
        log = readProcessLog();
    }
    ASSERT_EQ(log.size(), 1u);
    ASSERT_TRUE(log[0].ended);
    EXPECT_EQ(log[0].exitCode, 7u);
    EXPECT_EQ(log[0].start.program, kEcho);
    std::ifstream in(log[0].output);
    std::stringstream out;
    out << in.rdbuf();
    // The line arrives unchanged, while the arguments lose their outer quotes and \" becomes a
    // plain quote. Backslashes not followed by a quote stay, even the one at the end of a word.
    EXPECT_EQ(out.str(),
              "line=" + line +
                  "\narg=7\narg=300\narg=-\narg=a b\narg=q\"uote\narg=back\\slash\\\narg=\xE4\xF6"
                  "\ndir=C:\\Work Dir\nmachine=" +
                  machine.dir().string() + "\nmodule=" + kEcho + "\n");
}

TEST_F(Processes, AMutexOfAChildExistsUntilItEndsOrIsKilled) {
    // Nothing here hangs on a window of real time: the child holds the name
    // until the test lets it end, and each wait has a generous deadline, so
    // that a loaded machine only makes it slower.
    const fs::path release = machine.dir() / "release";
    cpu.runTask([&] {
        // The first round lets the child end by itself, the second kills it; the name has to come
        // free both times.
        for (bool kill : {false, true}) {
            // The file left by the first round would let the second child end at once, before it
            // could be killed.
            fs::remove(release);
            PROCESS_INFORMATION pi{};
            // The path is quoted together with its "until:", so that a blank in it cannot split
            // the argument and shift "mutex" from its place.
            std::string line = "\"" + std::string(kEcho) + "\" 0 \"until:" + release.string() +
                               "\" mutex one.name";
            ASSERT_EQ(start(line, pi), 0u);
            // Until the child has made it, the name is free; then it exists.
            DWORD seen = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (seen != static_cast<DWORD>(ERROR_ALREADY_EXISTS) &&
                   std::chrono::steady_clock::now() < deadline) {
                // While the name is free this makes the mutex itself, so it is closed before the
                // pause; otherwise the next look would find the test's own handle and take it for
                // the child's.
                HANDLE h = CreateMutex(nullptr, FALSE, "one.name");
                seen = GetLastError();
                CloseHandle(h);
                // Real time must pass here, since the child is a host process and does not follow
                // the simulated clock.
                if (seen != static_cast<DWORD>(ERROR_ALREADY_EXISTS)) ::usleep(10000);
            }
            ASSERT_EQ(seen, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
            if (kill) {
                // The program itself dies; its runner sees it and ends with 3.
                const pid_t program = childOf(static_cast<pid_t>(pi.dwProcessId));
                // Must hold before the kill: process number 0 would send the signal to the whole
                // process group, the test included.
                ASSERT_GT(program, 0);
                ::kill(program, SIGKILL);
            } else {
                // The stream is a temporary, so the file is made and closed within this statement.
                // The child only asks whether it exists.
                std::ofstream(release) << "go";
            }
            EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
            HANDLE h = CreateMutex(nullptr, FALSE, "one.name");
            EXPECT_EQ(GetLastError(), 0u) << (kill ? "killed" : "ended");
            CloseHandle(h);
            DWORD code = 0;
            GetExitCodeProcess(pi.hProcess, &code);
            // The child was told to end with 0, so the 3 can come only from the runner.
            EXPECT_EQ(code, kill ? 3u : 0u);
            closeBoth(pi);
        }
    });
}

TEST(ProcessLog, KeysOfTheConsoleUtilityAreMasked) {
    // Both arguments after W are masked, one x for each character and without the quotes: "geheim
    // 1" gives eight.
    EXPECT_EQ(maskedCommandLine("C:\\Program Files\\Tarnet\\QCKIV52", "QCKIV52 W 1 \"geheim 1\""),
              "QCKIV52 W x xxxxxxxx");
    // The path of the program decides, in any case, and not the first word of the line, which is
    // just "x" here.
    EXPECT_EQ(maskedCommandLine("C:\\Program Files\\Tarnet\\qckiv51b", "x K abcde"), "x K xxxxx");
    EXPECT_EQ(maskedCommandLine("C:\\Program Files\\Tarnet\\QCKIV52", "QCKIV52 M"), "QCKIV52 M");
    // The same arguments stay readable for another program, so masking must not go by the look of
    // the line.
    EXPECT_EQ(maskedCommandLine("C:\\Program Files\\Tarnet\\SMKIV", "SMKIV W 1 k"), "SMKIV W 1 k");
}

}  // namespace
