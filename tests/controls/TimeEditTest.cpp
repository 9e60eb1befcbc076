/*
 * Drives a time edit in both directions: CommitText turns typed text into the hour, minute, second
 * and TimeValue, and DisplayTime turns TimeValue into text and fields. Setting a field or
 * TimeValue alone leaves the rest as it was, so a test calls one of those two before it expects
 * the parts to agree. AutoAdvance chooses whether values out of range are carried or clamped, and
 * AutoUpDate whether CommitText rewrites the text. Tables of typed texts and of times feed the two
 * parameterized suites; the last tests change the locale and commit random texts.
 */
#include "controls/TimeEdit.h"
#include "platform/rtl/DateTime.h"

#include "QtPrinters.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <random>

namespace {

struct CommitCase {
    const char* Typed;
    bool AutoAdvance;
    const char* Shown;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside CommitCase; without
// it a failing case is printed as raw bytes. The quotes keep "" and "   " apart.
void PrintTo(const CommitCase& c, std::ostream* out) {
    *out << '"' << c.Typed << "\" " << (c.AutoAdvance ? "carried" : "clamped");
}

class TimeEditCommit : public testing::TestWithParam<CommitCase> {};

TEST_P(TimeEditCommit, GivesCanonicalTextFieldsAndTime) {
    TTimeEdit edit(nullptr);
    // With this off, CommitText would leave the typed text as it is and the comparison with the
    // canonical text would fail.
    edit.SetAutoUpDate(true);
    edit.SetAutoAdvance(GetParam().AutoAdvance);
    edit.setText(QString::fromUtf8(GetParam().Typed));
    edit.CommitText();

    const QString shown = QString::fromLatin1(GetParam().Shown);
    EXPECT_EQ(edit.text(), shown);
    // The expected fields are cut from the canonical text at its fixed columns, so "07:05:30"
    // gives 7, 5 and 30 and a case needs no numbers of its own.
    const auto hour = static_cast<uint16_t>(shown.mid(0, 2).toUInt());
    const auto minute = static_cast<uint16_t>(shown.mid(3, 2).toUInt());
    const auto second = static_cast<uint16_t>(shown.mid(6, 2).toUInt());
    EXPECT_EQ(edit.TmHour(), hour);
    EXPECT_EQ(edit.TmMin(), minute);
    EXPECT_EQ(edit.TmSec(), second);
    EXPECT_EQ(edit.TmSecM(), 0);
    EXPECT_EQ(edit.TimeValue, platform::EncodeTime(hour, minute, second, 0));
}

// Carrying takes the minutes' overflow into the hour before the seconds' overflow into the
// minutes, and what the latter pushes past 59 is dropped: 23:59:60 gives minute 60, shown as 00,
// with the hour still 23. For 65535 in all three places, 65535 / 60 = 1092 goes to the hour,
// (65535 + 1092) % 24 = 3; the minute is (15 + 1092) % 60 = 27 and the second 15. An hour of -1
// counts as 65535, so it carries to 15 and clamps to 23. A part that is no number, such as "12 "
// before the colon, counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, TimeEditCommit,
    testing::Values(
        CommitCase{"", true, "00:00:00"}, CommitCase{"   ", true, "00:00:00"},
        CommitCase{"7", true, "07:00:00"}, CommitCase{"7:5", true, "07:05:00"},
        CommitCase{" \t 7:05:30  ", true, "07:05:30"}, CommitCase{"7:05:30:99", true, "07:05:30"},
        CommitCase{"a:b:c", true, "00:00:00"}, CommitCase{"12 :30", true, "00:30:00"},
        CommitCase{" +8: -0:$1F", true, "08:00:31"}, CommitCase{"$A:0:0", true, "10:00:00"},
        CommitCase{"25:00:00", true, "01:00:00"}, CommitCase{"0:90:0", true, "01:30:00"},
        CommitCase{"10:59:75", true, "10:00:15"}, CommitCase{"23:59:60", true, "23:00:00"},
        CommitCase{"-1:00:00", true, "15:00:00"}, CommitCase{"70000:0:0", true, "00:00:00"},
        CommitCase{"65535:65535:65535", true, "03:27:15"},
        CommitCase{"１２:00:00", true, "00:00:00"}, CommitCase{"25:00:00", false, "23:00:00"},
        CommitCase{"10:59:75", false, "10:59:59"}, CommitCase{"-1:00:00", false, "23:00:00"},
        CommitCase{"23:59:59", false, "23:59:59"}, CommitCase{"", false, "00:00:00"}));

// AutoUpDate is off in a new control, so only the fields and TimeValue follow the text.
// AutoAdvance is on: 61 minutes leave 1 and carry 1, and (25 + 1) % 24 gives hour 2. The missing
// seconds count as 0.
TEST(TimeEdit, CommitWithoutUpdateKeepsTypedText) {
    TTimeEdit edit(nullptr);
    edit.setText(QStringLiteral(" 25:61 "));
    edit.CommitText();
    EXPECT_EQ(edit.text(), QStringLiteral(" 25:61 "));
    EXPECT_EQ(edit.TmHour(), 2);
    EXPECT_EQ(edit.TmMin(), 1);
    EXPECT_EQ(edit.TimeValue, platform::EncodeTime(2, 1, 0, 0));
}

TEST(TimeEdit, CommitResetsMillisecondsFromDisplay) {
    TTimeEdit edit(nullptr);
    edit.TimeValue = platform::EncodeTime(1, 2, 3, 456);
    edit.DisplayTime();
    ASSERT_EQ(edit.TmSecM(), 456);
    edit.CommitText();
    EXPECT_EQ(edit.TmSecM(), 0);
    EXPECT_EQ(edit.TimeValue, platform::EncodeTime(1, 2, 3, 0));
}

struct DisplayCase {
    platform::TDateTime Value;
    const char* Shown;
    platform::TimeParts Parts;
};

// A display must not write back to TimeValue: 1.25 shows 06:00:00 and keeps its whole day.
// Milliseconds reach their field but are cut from the text, not rounded, so 23:59:58.999 shows 58
// seconds.
class TimeEditDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(TimeEditDisplay, ShowsTimeOfDayAndSetsFields) {
    TTimeEdit edit(nullptr);
    edit.SetAutoUpDate(true);
    edit.TimeValue = GetParam().Value;
    edit.DisplayTime();
    EXPECT_EQ(edit.text(), QString::fromLatin1(GetParam().Shown));
    EXPECT_EQ(edit.TmHour(), GetParam().Parts.Hour);
    EXPECT_EQ(edit.TmMin(), GetParam().Parts.Min);
    EXPECT_EQ(edit.TmSec(), GetParam().Parts.Sec);
    EXPECT_EQ(edit.TmSecM(), GetParam().Parts.MSec);
    EXPECT_EQ(edit.TimeValue, GetParam().Value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TimeEditDisplay,
    testing::Values(DisplayCase{0.5, "12:00:00", {12, 0, 0, 0}},
                    DisplayCase{1.25, "06:00:00", {6, 0, 0, 0}},
                    DisplayCase{
                        platform::EncodeTime(23, 59, 58, 999), "23:59:58", {23, 59, 58, 999}},
                    DisplayCase{platform::EncodeTime(7, 5, 30, 0), "07:05:30", {7, 5, 30, 0}}));

TEST(TimeEdit, NewControlShowsMidnight) {
    TTimeEdit edit(nullptr);
    EXPECT_EQ(edit.text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(edit.TimeValue, 0.0);
    EXPECT_TRUE(edit.AutoAdvance());
    EXPECT_FALSE(edit.AutoUpDate());
    EXPECT_EQ(edit.TmHour(), 0);
    EXPECT_EQ(edit.TmMin(), 0);
    EXPECT_EQ(edit.TmSec(), 0);
    EXPECT_EQ(edit.TmSecM(), 0);
    EXPECT_EQ(edit.font().family(), QStringLiteral("ＭＳ ゴシック"));
}

// The setters and TimeValue are plain stores here: the fields say 9:08:07.006, TimeValue says
// 18:00 and the text still says midnight, until a commit or a display brings them together.
TEST(TimeEdit, FieldsAndTimeValueChangeNothingElse) {
    TTimeEdit edit(nullptr);
    edit.SetTmHour(9);
    edit.SetTmMin(8);
    edit.SetTmSec(7);
    edit.SetTmSecM(6);
    edit.TimeValue = 0.75;
    EXPECT_EQ(edit.text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(edit.TimeValue, 0.75);
    EXPECT_EQ(edit.TmHour(), 9);
    EXPECT_EQ(edit.TmSecM(), 6);
}

// Uses a locale for the life of the guard.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { platform::UseLocale(locale); }
    ~LocaleGuard() { platform::UseLocale(FSaved); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    // Default construction takes QLocale's default locale, and members are set before the
    // constructor's body runs, so this holds the locale from before UseLocale is called.
    QLocale FSaved;
};

// Where the locale writes another separator, the text still splits at ":" when read back.
TEST(TimeEdit, TextReadsBackUnderAnotherTimeSeparator) {
    const LocaleGuard finnish(QLocale(QLocale::Finnish, QLocale::Finland));
    // With ":" as the separator the test would pass without proving anything, so it stops here if
    // the locale data ever changes.
    ASSERT_NE(platform::DefaultFormatSettings().TimeSeparator, u':');
    TTimeEdit edit(nullptr);
    edit.SetAutoUpDate(true);
    edit.setText(QStringLiteral("7:05:30"));
    edit.CommitText();
    EXPECT_EQ(edit.text(), QStringLiteral("07:05:30"));
    // The second commit reads the text that the first one wrote, which is where a separator taken
    // from the locale would break the split.
    edit.CommitText();
    EXPECT_EQ(edit.text(), QStringLiteral("07:05:30"));
}

// No text makes CommitText fail, and the fields always end in range.
TEST(TimeEdit, ArbitraryTextsAlwaysGiveTimeInRange) {
    // The repeated ":" makes texts of several parts likely; signs, "$", hex letters, control
    // characters and wide characters aim at the number parsing.
    const QString alphabet = QStringLiteral("0123456789::::  +-$AaFfGz\t\n\x01.,１時");
    // A fixed seed repeats the same texts on each run with the same standard library, so a failure
    // can be reproduced.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    const QRegularExpression canonical(QStringLiteral(R"(^\d\d:\d\d:\d\d$)"));
    // One control serves all the rounds, so state left over from an earlier text would show up in
    // a later one.
    TTimeEdit edit(nullptr);
    edit.SetAutoUpDate(true);
    for (int round = 0; round < 2000; ++round) {
        QString typed;
        for (int n = length(random); n > 0; --n)
            typed += alphabet[pick(random)];
        edit.SetAutoAdvance(round % 2 == 0);
        edit.setText(typed);
        ASSERT_NO_THROW(edit.CommitText()) << typed.toStdString();
        // The ranges are checked before EncodeTime is called below, because that throws for a part
        // out of range and would hide which field was wrong.
        ASSERT_LE(edit.TmHour(), 23) << typed.toStdString();
        ASSERT_LE(edit.TmMin(), 59) << typed.toStdString();
        ASSERT_LE(edit.TmSec(), 59) << typed.toStdString();
        ASSERT_EQ(edit.TmSecM(), 0) << typed.toStdString();
        ASSERT_EQ(edit.TimeValue,
                  platform::EncodeTime(edit.TmHour(), edit.TmMin(), edit.TmSec(), 0));
        ASSERT_TRUE(canonical.match(edit.text()).hasMatch()) << edit.text().toStdString();
    }
}

} // namespace
