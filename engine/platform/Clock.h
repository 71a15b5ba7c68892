// The device's local date and time, and civil-calendar arithmetic for reminders and daily rewards.
//
// Now() reads the operating system's local time unless an override is set. An overridden clock
// starts at the given moment and moves on only through Advance(), which the engine calls every
// frame with the unscaled frame time, so a test or the runner can pose any date and still watch
// days roll over.
//
// All arithmetic treats a DateTime as a civil time with no time zone (every day has 86400
// seconds) on the proleptic Gregorian calendar.
#pragma once

#include <string>

namespace eng {

class Clock {
public:
    struct DateTime {
        int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
        int hour = 0, minute = 0, second = 0;
        int dayOfWeek = 4;  // 0 = Sunday .. 6 = Saturday
        bool operator==(const DateTime&) const = default;
    };

    static DateTime Now();
    // Poses `start` as the current time (its dayOfWeek is recomputed). An invalid date is refused
    // with an error line and leaves the clock as it was.
    static void SetOverride(const DateTime& start);
    // Moves an overridden clock on by `seconds` of unscaled time; fractions accumulate. Does
    // nothing without an override, and ignores negative or non-finite steps.
    static void Advance(double seconds);
    static void ClearOverride();
    static bool IsOverridden();

    // Strict "YYYY-MM-DDTHH:MM:SS" (years 0001..9999, real month lengths, 24-hour clock).
    // On failure `out` is left untouched.
    static bool Parse(const std::string& isoLocal, DateTime& out);
    // "YYYY-MM-DDTHH:MM:SS".
    static std::string Format(const DateTime& t);

    static bool IsLeapYear(int year);
    // 0 for a month outside 1..12.
    static int DaysInMonth(int year, int month);
    // True when every field is in range (dayOfWeek is not checked).
    static bool IsValid(const DateTime& t);

    // Seconds since 1970-01-01T00:00:00 of the civil time. Fields out of range carry over (month 13
    // is January of the next year, second 60 the next minute), so any field values give a result.
    static long long ToEpochSeconds(const DateTime& t);
    // The civil time that many seconds after 1970-01-01T00:00:00, with dayOfWeek filled in.
    // Results are kept within 0001-01-01T00:00:00 .. 9999-12-31T23:59:59.
    static DateTime FromEpochSeconds(long long seconds);
    static DateTime AddSeconds(const DateTime& t, long long seconds);
    // 0 = Sunday .. 6 = Saturday.
    static int DayOfWeek(int year, int month, int day);
};

}  // namespace eng
