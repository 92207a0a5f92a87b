// Threads, waits and mutexes on the simulated clock.
#include "platform/win32/threads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/mutexes.h"
#include "platform/win32/time.h"

using namespace win32;
using win32::testing::TempMachine;

namespace {

struct Threads : ::testing::Test {
    TempMachine machine;
    sched::Scheduler cpu;
    void run(std::function<void()> body) { cpu.runTask(std::move(body)); }
};

// Ends after 1500 ms of simulated time with the value p points to as its exit code. The value is
// read after the sleep, so it must live until then.
DWORD sleepThenReturn(void* p) {
    Sleep(1500);
    return *static_cast<DWORD*>(p);
}

TEST_F(Threads, WaitTimesOutThenSeesTheExitCode) {
    run([] {
        DWORD code = 0xC0DE1234;
        DWORD id = 0;
        HANDLE t = CreateThread(nullptr, 0, sleepThenReturn, &code, 0, &id);
        ASSERT_NE(t, nullptr);
        EXPECT_NE(id, 0u);
        DWORD exit = 0;
        ASSERT_TRUE(GetExitCodeThread(t, &exit));
        EXPECT_EQ(exit, STILL_ACTIVE);
        EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
        const DWORD before = GetTickCount();
        // The thread sleeps for 1500 ms: this wait gives up at 1000 and the next one ends when the
        // thread does, 500 ms later. Both differences are measured from the same tick count.
        EXPECT_EQ(WaitForSingleObject(t, 1000), WAIT_TIMEOUT);
        EXPECT_EQ(GetTickCount() - before, 1000u);
        EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(GetTickCount() - before, 1500u);
        ASSERT_TRUE(GetExitCodeThread(t, &exit));
        EXPECT_EQ(exit, 0xC0DE1234u);
        EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // stays signalled
        EXPECT_TRUE(CloseHandle(t));
    });
}

TEST_F(Threads, BadHandlesAndForcedFailures) {
    run([] {
        EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        DWORD exit = 0;
        EXPECT_FALSE(GetExitCodeThread(reinterpret_cast<HANDLE>(0x1230), &exit));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // The switch stays on until it is turned off. The checks in between are EXPECT, since a
        // failing ASSERT would return with it still on and later threads could not be created.
        setThreadCreationFails(true);
        DWORD code = 0;
        EXPECT_EQ(CreateThread(nullptr, 0, sleepThenReturn, &code, 0, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        setThreadCreationFails(false);
    });
}

TEST_F(Threads, NamedMutexExistsOnceAndIsOwnedByOneThread) {
    run([] {
        HANDLE first = CreateMutex(nullptr, TRUE, "Tarnet.Monitor");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(GetLastError(), 0u);
        // Names count their case.
        HANDLE other = CreateMutex(nullptr, FALSE, "tarnet.monitor");
        EXPECT_EQ(GetLastError(), 0u);
        // TRUE asks for ownership, but the name already exists, so this only opens the mutex and
        // adds no take. The count of releases below depends on that.
        HANDLE second = CreateMutex(nullptr, TRUE, "Tarnet.Monitor");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

        // Another thread waits until the owner gives it back; a release by a
        // thread that does not own it fails.
        struct Shared {
            HANDLE mutex;
            std::vector<std::string> log;
        } shared{second, {}};
        HANDLE t = CreateThread(
            nullptr, 0,
            [](void* p) -> DWORD {
                auto& s = *static_cast<Shared*>(p);
                // The creator still owns the mutex, so this release fails with 288, which is
                // ERROR_NOT_OWNER.
                if (!ReleaseMutex(s.mutex))
                    s.log.push_back("release " + std::to_string(GetLastError()));
                if (WaitForSingleObject(s.mutex, 100) == WAIT_TIMEOUT) s.log.push_back("timeout");
                if (WaitForSingleObject(s.mutex, INFINITE) == WAIT_OBJECT_0)
                    s.log.push_back("owned");
                ReleaseMutex(s.mutex);
                return 0;
            },
            &shared, 0, nullptr);
        // Lets the other thread run: it logs the failed release, times out after 100 ms and then
        // blocks without limit, so at 500 ms the log has exactly two entries.
        Sleep(500);
        // The owner does not block on its own mutex; the take is counted. With the one from
        // creation that makes two, so the first release keeps the mutex held and only the second
        // lets the other thread in.
        EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);  // a second take by the owner
        EXPECT_TRUE(ReleaseMutex(first));
        EXPECT_EQ(shared.log, (std::vector<std::string>{"release 288", "timeout"}));
        EXPECT_TRUE(ReleaseMutex(first));
        // The thread uses shared, which is on this stack, so it must have ended before the body
        // goes on to return.
        WaitForSingleObject(t, INFINITE);
        EXPECT_EQ(shared.log, (std::vector<std::string>{"release 288", "timeout", "owned"}));
        // Both takes are given back, so a third release fails. Had the second CreateMutex counted
        // as a take, this one would succeed.
        EXPECT_FALSE(ReleaseMutex(first));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

        // Once every handle is closed the name is free again.
        for (HANDLE h : {first, second, other, t}) CloseHandle(h);
        HANDLE again = CreateMutex(nullptr, FALSE, "Tarnet.Monitor");
        // The last error was ERROR_NOT_OWNER a moment ago, so creating a new mutex has to reset it
        // to 0 for callers to tell new from existing.
        EXPECT_EQ(GetLastError(), 0u);
        CloseHandle(again);
    });
}

}  // namespace
