/*
 * Converts dates between Double day numbers, counted from 1899-12-30, and calendar dates or texts.
 * The conversions go through an integer count of days since 1970-01-01, shifted by `kEpochOffset`;
 * the fraction of a day becomes hours, minutes and seconds. `DayNumberFromText` is a strict parser
 * that rejects any text or date it cannot place.
 */
#include "DayNumber.h"

#include <cmath>
#include <cstdio>

namespace fleet {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as months of the previous year, so the leap day falls at the end
    // of the counted year.
    y -= m <= 2;
    // Floor division, so negative years still fall into the right 400-year era.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

CalendarDate CivilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Computed at static initialisation; it is subtracted to turn 1970-based days into day numbers and
// added back in `DateTimeFromDayNumber`.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

// Parses 1..maxDigits decimal digits at text[pos].
bool Number(std::string_view text, std::size_t& pos, int maxDigits, int& value) {
    int digits = 0;
    value = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

} // namespace

bool IsValidDate(int year, int month, int day) {
    // Accepts years 1 through 9999 only. Under the leap rule below, 1900 is not a leap year and
    // 2000 is.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= max;
}

// Does not validate the date; callers check it first with `IsValidDate`, as `DayNumberFromText`
// does.
double DayNumberFromDate(const CalendarDate& date) {
    return static_cast<double>(DaysFromCivil(date.year, static_cast<unsigned>(date.month),
                                             static_cast<unsigned>(date.day)) -
                               kEpochOffset);
}

double DayNumberFromDateTime(const CalendarDateTime& dt) {
    double day = DayNumberFromDate(dt.date);
    // Example: 06:00:00 gives 21600 / 86400 = 0.25.
    double time = (dt.hour * 3600.0 + dt.minute * 60.0 + dt.second) / 86400.0;
    // Before day 0 the fraction still counts forward within the day.
    return day >= 0 ? day + time : day - time;
}

CalendarDate DateFromDayNumber(double dayNumber) {
    return DateTimeFromDayNumber(dayNumber).date;
}

CalendarDateTime DateTimeFromDayNumber(double dayNumber) {
    // NaN or infinity falls back to day 0.
    if (!std::isfinite(dayNumber)) dayNumber = 0;
    double whole = std::trunc(dayNumber);
    // The fraction's absolute value is taken, so -1.25 gives day -1 at 06:00, matching
    // `DayNumberFromDateTime`.
    long long seconds = std::llround(std::fabs(dayNumber - whole) * 86400.0);
    long long day = static_cast<long long>(whole);
    // Rounding can reach a full day: 0.9999999 gives 86400 seconds, which becomes day 1 at
    // 00:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += dayNumber >= 0 ? 1 : -1;
    }
    CalendarDateTime r;
    r.date = CivilFromDays(day + kEpochOffset);
    r.hour = static_cast<int>(seconds / 3600);
    r.minute = static_cast<int>(seconds / 60 % 60);
    r.second = static_cast<int>(seconds % 60);
    return r;
}

std::string DayNumberToDateText(double dayNumber) {
    CalendarDate d = DateFromDayNumber(dayNumber);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::string DayNumberToDateTimeText(double dayNumber) {
    CalendarDateTime t = DateTimeFromDayNumber(dayNumber);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.date.year, t.date.month,
                  t.date.day, t.hour, t.minute, t.second);
    return buf;
}

std::optional<double> DayNumberFromText(std::string_view text) {
    // Only spaces are trimmed; a text of spaces alone fails at the year.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::size_t pos = 0;
    CalendarDateTime dt;
    // The year must be exactly four digits and must be followed by a separator.
    if (!Number(text, pos, 4, dt.date.year) || pos != 4 || pos >= text.size()) return std::nullopt;
    char sep = text[pos];
    if (sep != '-' && sep != '/') return std::nullopt;
    ++pos;
    // The separator after the month must match the one after the year, so a text mixing '-' and
    // '/' is rejected.
    if (!Number(text, pos, 2, dt.date.month) || pos >= text.size() || text[pos] != sep)
        return std::nullopt;
    ++pos;
    if (!Number(text, pos, 2, dt.date.day)) return std::nullopt;
    // Anything after the day must start a time with ' ' or 'T' and must give at least hours and
    // minutes.
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
        ++pos;
        if (!Number(text, pos, 2, dt.hour) || pos >= text.size() || text[pos] != ':')
            return std::nullopt;
        ++pos;
        if (!Number(text, pos, 2, dt.minute)) return std::nullopt;
        if (pos < text.size()) {
            if (text[pos] != ':') return std::nullopt;
            ++pos;
            if (!Number(text, pos, 2, dt.second)) return std::nullopt;
            // Fractions of a second are accepted and dropped.
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
                    ++pos;
            }
        }
        if (pos != text.size()) return std::nullopt;
    }
    // Ranges are checked only after parsing, so month 13, day 31 of a 30-day month or hour 24 all
    // yield nullopt.
    if (!IsValidDate(dt.date.year, dt.date.month, dt.date.day) || dt.hour > 23 || dt.minute > 59 ||
        dt.second > 59)
        return std::nullopt;
    return DayNumberFromDateTime(dt);
}

} // namespace fleet
