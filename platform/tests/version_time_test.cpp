// GetVersionEx, the last error, time and Sleep, and the computer name.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/computer_name.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/time.h"
#include "platform/win32/version.h"

using namespace win32;
using win32::testing::TempMachine;

namespace {

// Asks with the size field filled in, which GetVersionEx checks before it answers. Whether it
// succeeded goes to *ok.
OSVERSIONINFO askVersion(BOOL* ok) {
    OSVERSIONINFO v{};
    v.dwOSVersionInfoSize = sizeof v;
    *ok = GetVersionEx(&v);
    return v;
}

struct EditionCase {
    Edition edition;
    DWORD platform, major, minor, build;
    const char* servicePack;
};

}  // namespace

TEST(GetVersionEx, AnswersTheMachinesEdition) {
    // On the Windows 95 line the build number also carries the version in its high word:
    // 0x040A08AE is 4, 10 and build 0x08AE, or 2222. The NT line gives the bare build.
    const EditionCase cases[] = {
        {Edition::Win95, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x040003B6, ""},
        {Edition::Win98, VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, " A "},
        {Edition::WinME, VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0x045A0BB8, ""},
        {Edition::NT4, VER_PLATFORM_WIN32_NT, 4, 0, 1381, "Service Pack 6"},
        {Edition::Win2000, VER_PLATFORM_WIN32_NT, 5, 0, 2195, "Service Pack 4"},
        {Edition::WinXP, VER_PLATFORM_WIN32_NT, 5, 1, 2600, "Service Pack 2"},
    };
    TempMachine machine;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(editionName(c.edition)));
        machine.setEdition(c.edition);
        BOOL ok = FALSE;
        const OSVERSIONINFO v = askVersion(&ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(v.dwPlatformId, c.platform);
        EXPECT_EQ(v.dwMajorVersion, c.major);
        EXPECT_EQ(v.dwMinorVersion, c.minor);
        EXPECT_EQ(v.dwBuildNumber, c.build);
        EXPECT_STREQ(v.szCSDVersion, c.servicePack);
    }
}

// Forced answers nest: the innermost one counts, and when its scope ends the one around it is
// back, down to the machine's own edition.
TEST(GetVersionEx, TestsCanAnswerAnyPlatformOrFail) {
    TempMachine machine;
    {
        ScopedVersionAnswer server2003({VER_PLATFORM_WIN32_NT, 5, 2, 3790, "Service Pack 1"});
        BOOL ok = FALSE;
        OSVERSIONINFO v = askVersion(&ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(v.dwMinorVersion, 2u);
        EXPECT_STREQ(v.szCSDVersion, "Service Pack 1");
        {
            // The service pack field holds 128 characters, so a text of 300 is cut to 127 and its
            // terminator.
            ScopedVersionAnswer unknown({7, 1, 0, 1, std::string(300, 'x')});
            v = askVersion(&ok);
            EXPECT_EQ(v.dwPlatformId, 7u);
            EXPECT_EQ(std::strlen(v.szCSDVersion), 127u);
            {
                auto failing = ScopedVersionAnswer::failing(ERROR_NOT_SUPPORTED);
                askVersion(&ok);
                EXPECT_FALSE(ok);
                EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
            }
            EXPECT_EQ(askVersion(&ok).dwPlatformId, 7u);
        }
        EXPECT_EQ(askVersion(&ok).dwBuildNumber, 3790u);
    }
    BOOL ok = FALSE;
    EXPECT_EQ(askVersion(&ok).dwBuildNumber, 2600u);  // the machine's own again
}

TEST(GetVersionEx, RefusesAWrongStructureSize) {
    TempMachine machine;
    OSVERSIONINFO v{};
    // The right size is 148 bytes: five DWORDs and 128 characters. 147 is one short, and 156, the
    // size of the extended structure, is refused here as well.
    for (DWORD size : {0u, 156u, 147u}) {
        v.dwOSVersionInfoSize = size;
        EXPECT_FALSE(GetVersionEx(&v));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    }
    EXPECT_FALSE(GetVersionEx(nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// The sleeps interleave the tasks: B sets 201 at 10 ms, between A's set at 0 and its read at 20.
// With one shared value A would see 201 instead of 100.
TEST(LastError, EachTaskKeepsItsOwn) {
    sched::Scheduler s;
    SetLastError(7);
    DWORD seenA = 0, seenB = 0;
    s.spawn([&] {
        SetLastError(100);
        Sleep(20);
        seenA = GetLastError();
    });
    s.spawn([&] {
        SetLastError(200);
        Sleep(10);
        SetLastError(201);
        Sleep(20);
        seenB = GetLastError();
    });
    s.run();
    EXPECT_EQ(seenA, 100u);
    EXPECT_EQ(seenB, 201u);
    EXPECT_EQ(GetLastError(), 7u);  // the driving thread's
}

TEST(Time, SleepAndTickCountRunOnTheSimulatedClock) {
    sched::Scheduler s;
    const auto wallStart = std::chrono::steady_clock::now();
    DWORD before = 0, after = 0;
    SYSTEMTIME at{};
    int64_t seconds = 0;
    s.runTask([&] {
        before = GetTickCount();
        Sleep(3000);
        Sleep(1500);
        after = GetTickCount();
        GetLocalTime(&at);
        seconds = crtTime();
    });
    EXPECT_EQ(after - before, 4500u);
    // 4500 ms after the start of the calendar is 09:00:04.5. crtTime counts whole seconds and
    // drops the half, while the SYSTEMTIME keeps it as 500 milliseconds.
    EXPECT_EQ(seconds, 1054544404);
    const std::tm tm = crtLocalTime(seconds);
    // The C fields count differently from SYSTEMTIME: years from 1900, and months and days of the
    // year from 0. So 2 June 2003 is year 103, month 5 and day 151 + 1 = 152, where wMonth is 6.
    EXPECT_EQ(tm.tm_year, 103);
    EXPECT_EQ(tm.tm_mon, 5);
    EXPECT_EQ(tm.tm_yday, 152);
    EXPECT_EQ(tm.tm_wday, 1);
    EXPECT_EQ(tm.tm_sec, 4);
    EXPECT_EQ(crtLocalTime(951868800).tm_yday, 60);  // 2000-03-01, after a leap day
    // 4.5 simulated seconds must pass in less than 2 real ones, so Sleep moves the clock and does
    // not wait.
    EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::seconds(2));
    // The scheduler's calendar starts at Monday 2003-06-02 09:00:00 UTC.
    EXPECT_EQ(at.wYear, 2003);
    EXPECT_EQ(at.wMonth, 6);
    EXPECT_EQ(at.wDay, 2);
    EXPECT_EQ(at.wDayOfWeek, 1);
    EXPECT_EQ(at.wHour, 9);
    EXPECT_EQ(at.wSecond, 4);
    EXPECT_EQ(at.wMilliseconds, 500);
}

TEST(Time, CalendarFieldsOfUnixTimes) {
    struct Case {
        int64_t unixMs;
        WORD year, month, day, dayOfWeek, hour, minute, second, ms;
    };
    // The edges of the calendar: 2000 has a 29 February and 2100 has none. One millisecond before
    // 1970 must round down to 23:59:59.999 of the day before, not toward zero.
    const Case cases[] = {
        {0, 1970, 1, 1, 4, 0, 0, 0, 0},
        {951782400000, 2000, 2, 29, 2, 0, 0, 0, 0},
        {946684799999, 1999, 12, 31, 5, 23, 59, 59, 999},
        {-1, 1969, 12, 31, 3, 23, 59, 59, 999},
        {4107542400000, 2100, 3, 1, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unixMs);
        // Milliseconds to nanoseconds: the largest row gives about 4.1e18, which still fits in 64
        // bits.
        const SYSTEMTIME t = systemTimeFromUnixNanos(c.unixMs * 1'000'000);
        EXPECT_EQ(t.wYear, c.year);
        EXPECT_EQ(t.wMonth, c.month);
        EXPECT_EQ(t.wDay, c.day);
        EXPECT_EQ(t.wDayOfWeek, c.dayOfWeek);
        EXPECT_EQ(t.wHour, c.hour);
        EXPECT_EQ(t.wMinute, c.minute);
        EXPECT_EQ(t.wSecond, c.second);
        EXPECT_EQ(t.wMilliseconds, c.ms);
    }
}

// Records may carry any seconds: past 2262 they no longer fit in nanoseconds,
// past 65535 no longer in a SYSTEMTIME year.
TEST(Time, CrtFieldsOfFarSeconds) {
    struct Case {
        int64_t seconds;
        const char* fields;  // date and time, day of the year, day of the week
    };
    const Case cases[] = {
        {-1, "1969-12-31 23:59:59 364 3"},           {10000000000, "2286-11-20 17:46:40 323 6"},
        {34359738360, "3058-10-26 03:46:00 298 2"},  {253402300799, "9999-12-31 23:59:59 364 5"},
        {2146819424461, "70000-01-01 01:01:01 0 6"},
    };
    for (const auto& c : cases) {
        const std::tm t = crtLocalTime(c.seconds);
        char text[64];
        // Puts the fields in one text with the year and month turned into calendar numbers, so one
        // comparison covers them all. The day of the year stays counted from 0, hence 364 for 31
        // December 1969.
        std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d %d %d", t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_yday, t.tm_wday);
        EXPECT_STREQ(text, c.fields) << c.seconds;
    }
}

TEST(GetComputerName, ComesFromTheMachineSettings) {
    TempMachine machine;
    MachineSettings s = MachineEnv::current().settings();
    s.computerName = "FUNK-PC";
    MachineEnv::current().setSettings(s);

    char name[33];
    // The size goes in as the buffer's capacity and comes back as the name's length without the
    // terminator, 7 for this name.
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerName(name, &size));
    EXPECT_STREQ(name, "FUNK-PC");
    EXPECT_EQ(size, 7u);

    // Seven bytes hold the name but not its terminator. The call must fail, ask for 8 with the
    // terminator counted, and leave the buffer untouched.
    char small[7] = "keep";
    size = sizeof small;
    EXPECT_FALSE(GetComputerName(small, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, 8u);
    EXPECT_STREQ(small, "keep");
}
