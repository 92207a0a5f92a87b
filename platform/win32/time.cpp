/*
 * Answers the time calls from the current scheduler's clocks, or from the host's clocks when the
 * thread has no scheduler. Calendar calls take a count since 1970, split it into whole days and a
 * remainder, and let civilFromDays turn the days into a date. The splits round down, so times
 * before 1970 work too. Sleep instead chooses by whether it is called inside a task.
 */
#include "platform/win32/time.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/sched/scheduler.h"

namespace win32 {

namespace {

constexpr int64_t kNanosPerMs = 1'000'000;
constexpr int64_t kMsPerDay = 86'400'000;

// Division rounding towards minus infinity, where C++ rounds towards zero. The comparison yields 1
// when there is a remainder and the signs differ: floorDiv(-1, 1000) is 0 - 1 = -1.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t calendarNanos() {
    if (const sched::Scheduler* s = sched::Scheduler::currentOrNull()) return s->calendarNow();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct CivilDate {
    int64_t year, month, day, dayOfWeek;
};

// Days since 1970-01-01 to the proleptic Gregorian date, counted in 400-year
// eras that start on March 1st. Every int64 day count stays in range.
CivilDate civilFromDays(int64_t days) {
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February end a year that began in March, so they belong to the next calendar
    // year.
    const int64_t year = yoe + era * 400 + (month <= 2);
    const int64_t dayOfWeek = days - floorDiv(days + 4, 7) * 7 + 4;  // 1970-01-01 was a Thursday
    return {year, month, day, dayOfWeek};
}

}  // namespace

SYSTEMTIME systemTimeFromUnixNanos(int64_t unixNanos) {
    const int64_t totalMs = floorDiv(unixNanos, kNanosPerMs);
    const int64_t days = floorDiv(totalMs, kMsPerDay);
    // Never negative, because days was rounded down: -1 ms is day -1 with 86399999 ms, which is
    // 23:59:59.999 on 1969-12-31.
    const int64_t msOfDay = totalMs - days * kMsPerDay;
    const CivilDate date = civilFromDays(days);
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(date.year);
    t.wMonth = static_cast<WORD>(date.month);
    t.wDay = static_cast<WORD>(date.day);
    t.wDayOfWeek = static_cast<WORD>(date.dayOfWeek);
    t.wHour = static_cast<WORD>(msOfDay / 3'600'000);
    t.wMinute = static_cast<WORD>(msOfDay / 60'000 % 60);
    t.wSecond = static_cast<WORD>(msOfDay / 1000 % 60);
    t.wMilliseconds = static_cast<WORD>(msOfDay % 1000);
    return t;
}

DWORD GetTickCount() {
    int64_t nanos;
    if (const sched::Scheduler* s = sched::Scheduler::currentOrNull())
        nanos = s->now();
    else
        nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count();
    // The cast to DWORD keeps the low 32 bits, so the count returns to 0 after 4294967296 ms,
    // about 49.7 days.
    return static_cast<DWORD>(static_cast<uint64_t>(nanos / kNanosPerMs));
}

void GetSystemTime(SYSTEMTIME* time) {
    if (time) *time = systemTimeFromUnixNanos(calendarNanos());
}

void GetLocalTime(SYSTEMTIME* time) {
    GetSystemTime(time);
}

int64_t crtTime() {
    return floorDiv(calendarNanos(), 1'000'000'000);
}

// In seconds, not through nanoseconds: a time after 2262 does not fit an
// int64 of those, and the tools' records may carry one.
std::tm crtLocalTime(int64_t seconds) {
    constexpr int64_t kSecondsPerDay = 86'400;
    const int64_t days = floorDiv(seconds, kSecondsPerDay);
    const int64_t secondOfDay = seconds - days * kSecondsPerDay;
    const CivilDate date = civilFromDays(days);
    static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    std::tm out{};
    out.tm_year = static_cast<int>(date.year - 1900);
    out.tm_mon = static_cast<int>(date.month - 1);
    out.tm_mday = static_cast<int>(date.day);
    out.tm_hour = static_cast<int>(secondOfDay / 3600);
    out.tm_min = static_cast<int>(secondOfDay / 60 % 60);
    out.tm_sec = static_cast<int>(secondOfDay % 60);
    out.tm_wday = static_cast<int>(date.dayOfWeek);
    // Counts from 0, with the leap day added only after February: March 1st of 2000 is 59 + 1 - 1
    // + 1 = 60.
    out.tm_yday = kDaysBefore[date.month - 1] + static_cast<int>(date.day) - 1 +
                  (leap && date.month > 2 ? 1 : 0);
    out.tm_isdst = 0;
    return out;
}

void Sleep(DWORD milliseconds) {
    if (!sched::Scheduler::inTask()) {
        // INFINITE has to be caught before the plain sleep, which would take it as 4294967295 ms
        // and return in the end.
        if (milliseconds == INFINITE)
            for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    if (milliseconds == INFINITE) {
        // The event is local and nothing sets it, so the task stays blocked while other tasks can
        // run.
        sched::Event never;
        never.wait();
        return;
    }
    if (milliseconds == 0) {
        sched::Scheduler::yield();
        return;
    }
    sched::Scheduler::sleep(sched::ms(milliseconds));
}

std::string crtTimeStamp() {
    const std::tm t = crtLocalTime(crtTime());
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

}  // namespace win32
