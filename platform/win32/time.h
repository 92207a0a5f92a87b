// Time: the tick count, the calendar and Sleep, all on the clock of the
// simulated CPU (platform/sched/scheduler.h).
//
// Rules the callers may rely on:
// - GetTickCount is the milliseconds of the current scheduler's clock
//   (Scheduler::now), wrapping at 2^32 as on Windows; with no scheduler on
//   the thread, the host's monotonic clock. It does not block.
// - GetSystemTime and GetLocalTime give the calendar time of
//   Scheduler::calendarNow (UTC; local time is the same: the machine has no
//   time zone); with no scheduler, the host's clock. wDayOfWeek counts from
//   Sunday 0. They do not block.
// - Sleep(ms) in a task waits on the scheduler (Scheduler::sleep): on the
//   simulated clock a wait of seconds costs no wall time. At dispatch level
//   that is a fault of the simulated CPU. Outside a task it sleeps for real.
//   Sleep(0) gives the CPU to the other ready tasks; Sleep(INFINITE) never
//   returns.
// - crtTime and crtLocalTime stand for the C runtime's time() and
//   localtime(), on the same calendar, so that what the tools stamp with
//   seconds runs on the simulated clock too.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/win32/types.h"

namespace win32 {

inline constexpr DWORD INFINITE = 0xFFFFFFFF;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

DWORD GetTickCount();
void GetSystemTime(SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);
void Sleep(DWORD milliseconds);

// The calendar fields of a Unix time in nanoseconds (UTC).
SYSTEMTIME systemTimeFromUnixNanos(int64_t unixNanos);

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t crtTime();
// The fields of such a time (tm_isdst 0: the machine keeps no summer time).
std::tm crtLocalTime(int64_t seconds);
// "YYYY-MM-DD HH:MM:SS" of crtTime(), for the machine's own logs.
std::string crtTimeStamp();

}  // namespace win32
