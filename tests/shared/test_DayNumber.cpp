// Day numbers: day 0 = 1899-12-30, the fraction is the time of day.

#include "DayNumber.h"

#include <gtest/gtest.h>

using namespace fleet;

// Each case is checked in both directions, so every date maps to one whole day number and back.
// Day 61 for the first of March 1900 shows that 1900 has no February 29 (January adds 31 days,
// February 28), and -1 shows that dates before day 0 go negative.
TEST(DayNumber, KnownDates) {
    struct Case {
        CalendarDate date;
        double day;
    };
    const Case cases[] = {
        {{1899, 12, 30}, 0},    {{1899, 12, 31}, 1},   {{1900, 1, 1}, 2},
        {{1900, 3, 1}, 61},     {{2000, 1, 1}, 36526}, {{2026, 12, 14}, 46370},
        {{2024, 2, 29}, 45351}, {{1899, 12, 29}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayNumberFromDate(c.date), c.day) << c.day;
        EXPECT_EQ(DateFromDayNumber(c.day), c.date) << c.day;
    }
}

TEST(DayNumber, TextsBothWays) {
    EXPECT_EQ(DayNumberToDateText(46370.75), "2026-12-14");
    // The fraction 0.75 is 18 hours; a fraction a billionth short of a whole day rounds to the
    // nearest second, and the carry moves the text to the next date.
    EXPECT_EQ(DayNumberToDateTimeText(46370.75), "2026-12-14 18:00:00");
    EXPECT_EQ(DayNumberToDateTimeText(46370.999999999), "2026-12-15 00:00:00");
    EXPECT_EQ(DayNumberFromText("2026-12-14"), 46370);
    EXPECT_EQ(DayNumberFromText("2026/1/5"), DayNumberFromDate({2026, 1, 5}));
    EXPECT_EQ(DayNumberFromText("2026-12-14 18:00"), 46370.75);
    EXPECT_EQ(DayNumberToDateTimeText(*DayNumberFromText("2026-12-14 07:08:09")),
              "2026-12-14 07:08:09");
    // Trailing text, a month or day outside the calendar, an hour of 25 and day-first order each
    // give no value instead of a guessed date.
    for (const char* bad : {"", "2026", "2026-13-01", "2026-02-30", "2026-12-14x", "14.12.2026",
                            "2026-12-14 25:00", "abcd-ef-gh"})
        EXPECT_FALSE(DayNumberFromText(bad).has_value()) << bad;
}
