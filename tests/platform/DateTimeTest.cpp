/*
 * Checks date-time values, which are doubles that count days from 30 December 1899 with the time
 * of day as the fraction. The tests encode and decode the fraction, read the current moment from a
 * replaceable clock, and write values as text under a chosen locale. Expected doubles are compared
 * exactly, so the order of the arithmetic behind them matters. The clock and locale helpers are
 * local objects that have to live until the calls that depend on them are done.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include "FakeClock.h"
#include "LocaleScope.h"
#include "QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform;

namespace {

struct DecodeCase {
    double value;
    unsigned hour, min, sec, msec;
};

class DecodeTimeTest : public testing::TestWithParam<DecodeCase> {};

// The whole days are ignored, so 0.75 and 36000.75 both give 18:00, and so is the sign: -0.75 is
// 18:00 too, not 6:00.
TEST_P(DecodeTimeTest, SplitsTheTimeOfDay) {
    const DecodeCase& c = GetParam();
    const TimeParts parts = DecodeTime(c.value);
    EXPECT_EQ(parts.Hour, c.hour);
    EXPECT_EQ(parts.Min, c.min);
    EXPECT_EQ(parts.Sec, c.sec);
    EXPECT_EQ(parts.MSec, c.msec);
}

// Rounding to milliseconds happens before the split, so a value just short of a day wraps to 0:00
// and never yields hour 24. The halves are exact in binary: 86400000 / 2048 = 42187.5 goes up to
// 42188, or 42.188 seconds, and three times that, 126562.5, goes down to 126562, or 2:06.562.
INSTANTIATE_TEST_SUITE_P(
    Values, DecodeTimeTest,
    testing::Values(DecodeCase{0.75, 18, 0, 0, 0}, DecodeCase{36000.75, 18, 0, 0, 0},
                    // A hundredth of a millisecond short of a day rounds up to midnight.
                    DecodeCase{1.0 - 0.00001 / 86400000.0, 0, 0, 0, 0},
                    // Exactly half a millisecond: to the even neighbour, down and up.
                    DecodeCase{1.0 / 2048, 0, 0, 42, 188}, DecodeCase{3.0 / 2048, 0, 2, 6, 562},
                    DecodeCase{-0.75, 18, 0, 0, 0}, DecodeCase{0.5, 12, 0, 0, 0}));

// The time is counted in milliseconds and divided once by the 86400000 of a day, then rounded to a
// double. 1:50:36 is 6636 seconds, hence 6636000. Adding up separate fractions for hours, minutes
// and seconds could differ in the last bit.
TEST(EncodeTime, GivesTheExactQuotient) {
    EXPECT_EQ(EncodeTime(18, 0, 0, 0), 0.75);
    EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0.0);
    EXPECT_EQ(EncodeTime(1, 50, 36, 0), static_cast<double>(6636000.0L / 86400000.0L));
    EXPECT_EQ(EncodeTime(23, 59, 59, 999), static_cast<double>(86399999.0L / 86400000.0L));
}

TEST(EncodeTime, RoundTripsEverySecondOfTheDay) {
    // Steps of 7 keep the test short and, as 7 shares no factor with 60, still reach all values of
    // the second. For s = 6636 the parts are 1, 110 % 60 = 50 and 36.
    for (unsigned s = 0; s < 86400; s += 7) {
        const TimeParts parts = DecodeTime(EncodeTime(s / 3600, s / 60 % 60, s % 60, 0));
        ASSERT_EQ(parts.Hour * 3600u + parts.Min * 60u + parts.Sec, s);
        ASSERT_EQ(parts.MSec, 0);
    }
}

TEST(EncodeTime, RejectsOutOfRangePartsWithTheConversionError) {
    // Each set has a single part one past its limit, so a missing check on that part cannot be
    // hidden by another. Hour 24 is refused even with zeros after it.
    for (const auto& parts : {std::array{24u, 0u, 0u, 0u}, std::array{0u, 60u, 0u, 0u},
                              std::array{0u, 0u, 60u, 0u}, std::array{0u, 0u, 0u, 1000u}}) {
        try {
            EncodeTime(parts[0], parts[1], parts[2], parts[3]);
            // FAIL returns from the test instead of throwing, so the handler below does not catch
            // it.
            FAIL() << "no error for " << parts[0] << ":" << parts[1] << ":" << parts[2];
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("時刻に変換できない値が渡されました"));
        }
    }
}

// Now carries the date and the time, Time only the fraction. Advance counts in milliseconds, so
// 1000 moves 9.250 seconds to 10.250. The last two lines fix day zero and a known later day, which
// would reveal an error in counting leap days.
TEST(TimeSource, ServesNowAndTime) {
    FakeClock clock(QDateTime(QDate(2000, 1, 5), QTime(13, 5, 9, 250)));
    EXPECT_EQ(Now(), EncodeDate(2000, 1, 5) + EncodeTime(13, 5, 9, 250));
    EXPECT_EQ(Time(), EncodeTime(13, 5, 9, 250));
    clock.Advance(1000);
    EXPECT_EQ(Time(), EncodeTime(13, 5, 10, 250));
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
}

struct FormatCase {
    const char* locale;
    const char* format;
    QDateTime moment;
    const char* expected;
};

class FormatDateTimeTest : public testing::TestWithParam<FormatCase> {};

// The scope has to exist before FormatDateTime is called, as weekday names and separators come
// from the locale in force.
TEST_P(FormatDateTimeTest, FormatsWithTheLocale) {
    const FormatCase& c = GetParam();
    LocaleScope scope(c.locale);
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), DateTimeFromQt(c.moment)),
              QString::fromUtf8(c.expected));
}

// Month, day, minute and second have one digit, so padded and unpadded forms give different texts.
// Hour 13 shows that "h" means the 24-hour clock.
const QDateTime Wednesday(QDate(2000, 1, 5), QTime(13, 5, 9));
const QDateTime Thursday(QDate(2001, 2, 1), QTime(9, 5, 3));

// An "m" is the month unless it follows an hour: in "hh:mm:ss" it is the minute, but in "h:n:s
// m/d" the second comes between and it is the month again. A single "y" writes the full year, and
// quoted text is copied without its quotes.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatDateTimeTest,
    testing::Values(
        FormatCase{"ja_JP", "yyyy/mm/dd(aaa) hh:nn:ss", Wednesday, "2000/01/05(水) 13:05:09"},
        FormatCase{"ja_JP", "yyyy/mm/dd(aaa) hh:nn:ss", Thursday, "2001/02/01(木) 09:05:03"},
        FormatCase{"en_US", "yyyy/mm/dd(aaa) hh:nn:ss", Wednesday, "2000/01/05(Wed) 13:05:09"},
        FormatCase{"en_US", "ddd", Wednesday, "Wed"},
        // Separators come from the locale.
        FormatCase{"de_DE", "yyyy/mm/dd hh:nn:ss", Wednesday, "2000.01.05 13:05:09"},
        // mm after an hour is the minute.
        FormatCase{"ja_JP", "hh:mm:ss", Thursday, "09:05:03"},
        FormatCase{"ja_JP", "h:n:s m/d", Thursday, "9:5:3 2/1"},
        FormatCase{"ja_JP", "\"at\" hh", Thursday, "at 09"},
        // Two-digit numbers in the short forms, and the year in two digits.
        FormatCase{"ja_JP", "yy/m/d h:n:s", QDateTime(QDate(2012, 11, 23), QTime(22, 45, 58)),
                   "12/11/23 22:45:58"},
        FormatCase{"ja_JP", "yy y", QDateTime(QDate(2005, 3, 4), QTime(0, 0, 0)), "05 2005"},
        // Letters in either case; any other character is copied.
        FormatCase{"ja_JP", "YYYY/Mm/dD Hh:nN:Ss", Wednesday, "2000/01/05 13:05:09"},
        FormatCase{"ja_JP", "yyyy年m月d日 h時", Wednesday, "2000年1月5日 13時"}));

struct TimeTextCase {
    const char* locale;
    unsigned hour, min, sec;
    const char* expected;
};

class TimeToStrTest : public testing::TestWithParam<TimeTextCase> {};

TEST_P(TimeToStrTest, FollowsTheLongTimeFormat) {
    const TimeTextCase& c = GetParam();
    LocaleScope scope(c.locale);
    EXPECT_EQ(TimeToStr(EncodeTime(c.hour, c.min, c.sec, 0)), QString::fromUtf8(c.expected));
}

// The locale decides the padding and the clock: 1:50:36 is unpadded in Japanese and padded in
// German, and English writes 13:50:36 as 1:50:36 PM. Midnight is the edge of the 12-hour clock,
// where hour 0 has to appear as 12.
INSTANTIATE_TEST_SUITE_P(Values, TimeToStrTest,
                         testing::Values(TimeTextCase{"ja_JP", 1, 50, 36, "1:50:36"},
                                         TimeTextCase{"ja_JP", 13, 5, 9, "13:05:09"},
                                         TimeTextCase{"de_DE", 1, 50, 36, "01:50:36"},
                                         TimeTextCase{"en_US", 13, 50, 36, "1:50:36 PM"},
                                         TimeTextCase{"en_US", 0, 0, 0, "12:00:00 AM"},
                                         TimeTextCase{"de_DE", 23, 59, 59, "23:59:59"}));

} // namespace
