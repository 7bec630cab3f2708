#pragma once
// Dates travel as Double day numbers: day 0 = 1899-12-30, the fraction is the
// time of day. These helpers convert them to and from calendar dates and texts.

#include <optional>
#include <string>
#include <string_view>

namespace fleet {

struct CalendarDate {
    int year = 1899;
    int month = 12;
    int day = 30;
    bool operator==(const CalendarDate&) const = default;
};

struct CalendarDateTime {
    CalendarDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const CalendarDateTime&) const = default;
};

bool IsValidDate(int year, int month, int day);
double DayNumberFromDate(const CalendarDate& date);
double DayNumberFromDateTime(const CalendarDateTime& dt);
CalendarDate DateFromDayNumber(double dayNumber);
// Rounded to the nearest second.
CalendarDateTime DateTimeFromDayNumber(double dayNumber);

// "YYYY-MM-DD" and "YYYY-MM-DD HH:NN:SS".
std::string DayNumberToDateText(double dayNumber);
std::string DayNumberToDateTimeText(double dayNumber);

// Accepts "YYYY-MM-DD", optionally followed by " HH:NN" or " HH:NN:SS"; also
// "YYYY/MM/DD". Months, days and hours may have one digit. Nothing for an
// unparsable text or an impossible date.
std::optional<double> DayNumberFromText(std::string_view text);

} // namespace fleet
