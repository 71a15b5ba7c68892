/*
 * Converts between civil dates and a linear count of seconds from 1970, and serves the current
 * time from the system or from a posed clock. Arithmetic goes through the seconds count: fields
 * become seconds, the sum is clamped to years 1 to 9999, and the result is split into fields
 * again. The posed clock is one shared record, which SetOverride starts, Advance moves, Now reads
 * and ClearOverride resets. None of it takes a lock.
 */
#include "engine/platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/Log.h"

namespace eng {
namespace {

constexpr long long kSecondsPerDay = 86400;

// Rounds towards minus infinity, where C++ division rounds towards zero. Moments before 1970 need
// this: second -1 belongs to day -1, not day 0. FloorMod then gives 86399 as its second of the
// day.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

long long FloorMod(long long a, long long b) {
    return a - FloorDiv(a, b) * b;
}

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1..12).
long long DaysFromCivil(long long y, long long m, long long d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last. 1970-01-01 becomes day 306 of year 1969, which is day 719468 counted from
    // 0000-03-01; subtracting that offset gives 0.
    y -= m <= 2;
    const long long era = FloorDiv(y, 400);
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, using the same March-based years and 400-year eras of 146097 days.
void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = FloorDiv(z, 146097);
    const long long doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // era. For day 0, doe is 135080 and (135080 - 92 + 3 - 0) / 365 gives 369; with era 4 that is
    // March-based year 1969.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

const long long kMinEpoch = DaysFromCivil(1, 1, 1) * kSecondsPerDay;
const long long kMaxEpoch = DaysFromCivil(9999, 12, 31) * kSecondsPerDay + kSecondsPerDay - 1;

struct Override {
    bool active = false;
    long long now = 0;      // epoch seconds of the posed clock
    double fraction = 0.0;  // advanced time not yet a whole second
};

Override& O() {
    static Override o;
    return o;
}

// Two numbers overflow only when their signs agree, so the sign of b tells which end was passed. A
// sum that fits is returned unclamped; callers apply the calendar limits.
long long SaturatingAdd(long long a, long long b) {
    long long r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMaxEpoch : kMinEpoch;
    return r;
}

// The caller guarantees that at + count lies within the string. ok is only ever cleared, so
// several calls can share one flag and be checked once.
int ParseDigits(const std::string& s, size_t at, size_t count, bool& ok) {
    int v = 0;
    for (size_t i = at; i < at + count; ++i) {
        char c = s[i];
        if (c < '0' || c > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

bool Clock::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Clock::DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool Clock::IsValid(const DateTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

int Clock::DayOfWeek(int year, int month, int day) {
    // 1970-01-01 was a Thursday.
    DateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    // Day 0 gives 4, Thursday; the floored remainder keeps earlier days in 0..6, so day -1 gives
    // 3, Wednesday.
    return static_cast<int>(FloorMod(FloorDiv(ToEpochSeconds(t), kSecondsPerDay) + 4, 7));
}

long long Clock::ToEpochSeconds(const DateTime& t) {
    // Carry an out-of-range month into the year first; days, hours, minutes and seconds then add
    // up linearly.
    long long monthIndex = static_cast<long long>(t.month) - 1;
    long long year = static_cast<long long>(t.year) + FloorDiv(monthIndex, 12);
    // Month 0 has index -1, which becomes December of the year before.
    long long month = FloorMod(monthIndex, 12) + 1;
    long long days = DaysFromCivil(year, month, 1) + (static_cast<long long>(t.day) - 1);
    return days * kSecondsPerDay + static_cast<long long>(t.hour) * 3600 +
           static_cast<long long>(t.minute) * 60 + t.second;
}

Clock::DateTime Clock::FromEpochSeconds(long long seconds) {
    if (seconds < kMinEpoch) seconds = kMinEpoch;
    if (seconds > kMaxEpoch) seconds = kMaxEpoch;
    // Flooring keeps rest within 0..86399 for negative input too: second -1 reads as
    // 1969-12-31T23:59:59.
    const long long days = FloorDiv(seconds, kSecondsPerDay);
    const long long rest = seconds - days * kSecondsPerDay;
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.dayOfWeek = static_cast<int>(FloorMod(days + 4, 7));
    return t;
}

Clock::DateTime Clock::AddSeconds(const DateTime& t, long long seconds) {
    return FromEpochSeconds(SaturatingAdd(ToEpochSeconds(t), seconds));
}

Clock::DateTime Clock::Now() {
    const Override& o = O();
    if (o.active) return FromEpochSeconds(o.now);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the local conversion fails, the raw count is split directly, which gives UTC.
    if (!localtime_r(&now, &local)) return FromEpochSeconds(static_cast<long long>(now));
    DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    t.dayOfWeek = local.tm_wday;
    return t;
}

void Clock::SetOverride(const DateTime& start) {
    if (!IsValid(start)) {
        Log::Error("Clock override refused: invalid date " + Format(start));
        return;
    }
    Override& o = O();
    o.active = true;
    o.now = ToEpochSeconds(start);
    o.fraction = 0.0;
}

void Clock::Advance(double seconds) {
    Override& o = O();
    if (!o.active || !std::isfinite(seconds) || seconds <= 0.0) return;
    // Whole seconds move the posed moment on; the fraction waits for the next frames.
    o.fraction += seconds;
    const double whole = std::floor(o.fraction);
    if (whole < 1.0) return;
    constexpr double kSpan = 1e12;  // beyond the calendar range either way
    // The cap comes before the cast, because converting a double too large for long long is
    // undefined.
    const long long step = whole >= kSpan ? static_cast<long long>(kSpan) : static_cast<long long>(whole);
    o.now = std::min(SaturatingAdd(o.now, step), kMaxEpoch);
    // Two steps of 0.6 add up to 1.2: the clock moves one second and 0.2 stays for later.
    o.fraction = whole >= kSpan ? 0.0 : o.fraction - whole;
}

void Clock::ClearOverride() {
    O() = Override{};
}
bool Clock::IsOverridden() {
    return O().active;
}

bool Clock::Parse(const std::string& isoLocal, DateTime& out) {
    const std::string& s = isoLocal;
    // The length test comes first, so the fixed positions read here and by ParseDigits exist.
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return false;
    bool ok = true;
    DateTime t;
    t.year = ParseDigits(s, 0, 4, ok);
    t.month = ParseDigits(s, 5, 2, ok);
    t.day = ParseDigits(s, 8, 2, ok);
    t.hour = ParseDigits(s, 11, 2, ok);
    t.minute = ParseDigits(s, 14, 2, ok);
    t.second = ParseDigits(s, 17, 2, ok);
    if (!ok || !IsValid(t)) return false;
    t.dayOfWeek = DayOfWeek(t.year, t.month, t.day);
    out = t;
    return true;
}

std::string Clock::Format(const DateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

}  // namespace eng
