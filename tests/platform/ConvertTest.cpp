/*
 * Pins down the conversions between text and numbers: which texts are accepted, which value comes
 * out, and the exact message when a text is refused. Integers, floats and doubles each have their
 * own grammar and limits, held in tables that run through one test body per function. The locale
 * decides the separator that is written, while both "." and "," are read, so stored numbers
 * survive a change of locale. Floating-point results are compared exactly, which works because the
 * expected values are rounded the same way.
 */
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include "ExpectError.h"
#include "LocaleScope.h"
#include "QtPrinters.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <random>

using namespace platform;

namespace {

struct IntCase {
    const char* text;
    std::optional<int32_t> value; // nullopt: not a number
};

class StrToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, AcceptsOnlyTheWholeNumber) {
    const IntCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    // The fallback -77 must not be the value of a case in the table, or a refused text could not
    // be told from an accepted one.
    EXPECT_EQ(StrToIntDef(text, -77), c.value.value_or(-77));
    if (c.value) {
        EXPECT_EQ(StrToInt(text), *c.value);
    } else {
        ExpectError<EConvertError>([&] { StrToInt(text); },
                                   QStringLiteral("'%1' は整数ではありません").arg(text));
    }
}

// Hex is read as a 32-bit pattern, so $FFFFFFFF is -1 and $80000000 is INT32_MIN, while decimal
// 2147483648 is refused as out of range. Leading zeros do not count towards the length. Spaces may
// come before the number but not after it, a tab is no space, and a sign may not stand before "$".
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    testing::Values(
        IntCase{"0", 0}, IntCase{"120", 120}, IntCase{"  12", 12}, IntCase{"007", 7},
        IntCase{"+5", 5}, IntCase{"-3", -3}, IntCase{"$1F", 31}, IntCase{"$1f", 31},
        IntCase{"$10", 16}, IntCase{"  $ff", 255}, IntCase{"2147483647", 2147483647},
        IntCase{"-2147483648", INT32_MIN}, IntCase{"$FFFFFFFF", -1},
        IntCase{"$80000000", INT32_MIN}, IntCase{"$000000000001", 1},
        IntCase{"00000000000000000000042", 42}, IntCase{"2147483648", std::nullopt},
        IntCase{"-2147483649", std::nullopt}, IntCase{"$100000000", std::nullopt},
        IntCase{"99999999999999999999", std::nullopt}, IntCase{"", std::nullopt},
        IntCase{"  ", std::nullopt}, IntCase{"-", std::nullopt}, IntCase{"+", std::nullopt},
        IntCase{"$", std::nullopt}, IntCase{"-$10", std::nullopt}, IntCase{"+$10", std::nullopt},
        IntCase{"12a", std::nullopt}, IntCase{"12 ", std::nullopt}, IntCase{"1 2", std::nullopt},
        IntCase{"- 1", std::nullopt}, IntCase{"0x10", std::nullopt}, IntCase{"$g", std::nullopt},
        IntCase{"\t5", std::nullopt}, IntCase{"１２", std::nullopt}, IntCase{"1.0", std::nullopt}));

// The second argument of IntToHex is a minimum width: 0x1234 with 2 keeps its four digits.
// Negative numbers are written as their 32-bit pattern, so -1 gives eight F's.
TEST(IntToText, WritesDecimalAndPaddedUpperCaseHex) {
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToStr(120), "120");
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToHex(0x00FFFFFF, 8), "00FFFFFF");
    EXPECT_EQ(IntToHex(static_cast<int32_t>(0x8000000F), 8), "8000000F");
    EXPECT_EQ(IntToHex(-1, 8), "FFFFFFFF");
    EXPECT_EQ(IntToHex(0xab, 2), "AB");
    EXPECT_EQ(IntToHex(0x1234, 2), "1234");
}

struct FloatTextCase {
    // A long double, since 1.5e4000 is far beyond the range of a double.
    long double value;
    const char* text;
};

class FloatToStrTest : public testing::TestWithParam<FloatTextCase> {};

TEST_P(FloatToStrTest, WritesFifteenDigitsInTheRightForm) {
    EXPECT_EQ(FloatToStr(GetParam().value), QString::fromLatin1(GetParam().text));
}

// The plain form is used from 0.0001 up to fifteen digits before the separator; outside that an
// exponent is written, so 999999999999999 is plain and 1e15 is 1E15. Rounding to fifteen digits
// comes first, which turns 0.9999999999999999 into 1. Trailing zeros are dropped and negative zero
// loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrTest,
    testing::Values(FloatTextCase{0, "0"}, FloatTextCase{-0.0L, "0"}, FloatTextCase{0.5, "0.5"},
                    FloatTextCase{36000.25, "36000.25"}, FloatTextCase{0.0001, "0.0001"},
                    FloatTextCase{0.001, "0.001"}, FloatTextCase{0.00001, "1E-5"},
                    FloatTextCase{0.000012, "1.2E-5"}, FloatTextCase{1e20L, "1E20"},
                    FloatTextCase{-2.5, "-2.5"}, FloatTextCase{-1e-7L, "-1E-7"},
                    FloatTextCase{1, "1"}, FloatTextCase{100, "100"}, FloatTextCase{1e15L, "1E15"},
                    FloatTextCase{999999999999999.0L, "999999999999999"},
                    FloatTextCase{123456789012345678.0L, "1.23456789012346E17"},
                    FloatTextCase{0.9999999999999999, "1"},
                    FloatTextCase{1.0L / 3, "0.333333333333333"},
                    FloatTextCase{2.0L / 3, "0.666666666666667"}, FloatTextCase{1e-300L, "1E-300"},
                    FloatTextCase{1.5e4000L, "1.5E4000"},
                    // Date-time values: 07:00:00, 00:00:01, 00:00:09.
                    FloatTextCase{7.0 / 24, "0.291666666666667"},
                    FloatTextCase{1.0 / 86400, "1.15740740740741E-5"},
                    FloatTextCase{9.0 / 86400, "0.000104166666666667"}));

// The plain form starts at 0.0001 of a day, which is 8.64 seconds: 8 / 86400 is about 9.26E-5 and
// gets an exponent, 9 / 86400 is about 0.000104 and does not. Stored times just after midnight
// therefore contain an "E" that a reader has to accept.
TEST(FloatToStr, SecondsUpToEightAreScientific) {
    for (unsigned s = 1; s <= 10; ++s) {
        const QString text = FloatToStr(EncodeTime(0, 0, s, 0));
        EXPECT_EQ(text.contains(u'E'), s <= 8) << text.toStdString();
    }
}

TEST(FloatToStr, UsesTheLocaleDecimalSeparator) {
    LocaleScope german("de_DE");
    EXPECT_EQ(FloatToStr(0.5), "0,5");
    EXPECT_EQ(FloatToStr(1.0 / 86400), "1,15740740740741E-5");
}

// A number saved under one locale is read under another: the seven-thirty a German desktop
// wrote must not become a malformed value (and a lost alarm) on an English one, nor back.
TEST(StrToFloat, ReadsTheTextOfAnyLocale) {
    for (const char* locale : {"C", "de_DE", "ja_JP", "fr_FR", "ar_EG"}) {
        const LocaleScope scope(locale);
        // 0.3125 is 5/16 and thus exact in binary, so the comparison needs no tolerance. As a
        // fraction of a day it is 7:30.
        EXPECT_EQ(StrToFloat("0,3125"), 0.3125L) << locale;
        EXPECT_EQ(StrToFloat("0.3125"), 0.3125L) << locale;
        EXPECT_EQ(StrToFloat(FloatToStr(0.3125)), 0.3125L) << locale;
        EXPECT_EQ(StrToFloat("1,15740740740741E-5"), 1.15740740740741e-5L) << locale;
        // Either character is a decimal separator and none groups thousands, so a text with both
        // has two separators and is refused.
        EXPECT_THROW(StrToFloat("1,000.5"), EConvertError) << locale;
    }
}

// A date-time value is a double: a number beyond its range would be an infinity, a time that
// shows as -1:-1:-1 and never comes.
TEST(StrToDouble, RefusesWhatADoubleCannotHold) {
    EXPECT_EQ(StrToDouble("0.5"), 0.5);
    EXPECT_EQ(StrToDouble("1E308"), 1e308);
    // Too small is not an error: the value becomes zero, and negative zero compares equal to 0.0.
    EXPECT_EQ(StrToDouble("-1E-400"), 0.0);
    // 1E400 and 1E4900 are valid for StrToFloat, whose long double holds them; the narrower range
    // is what refuses them here. The message is the same as for a malformed text.
    for (const char* text : {"1E400", "-1E400", "1E4900", "INF", "NAN", ""})
        ExpectError<EConvertError>(
            [&] { StrToDouble(QString::fromLatin1(text)); },
            QStringLiteral("'%1' は浮動小数点数ではありません").arg(QString::fromLatin1(text)));
}

struct ParseCase {
    const char* text;
    std::optional<long double> value;
};

class StrToFloatTest : public testing::TestWithParam<ParseCase> {};

// Accepted values are compared exactly with long double literals, so the parser has to round as
// the compiler does; a last-bit error fails the case.
TEST_P(StrToFloatTest, FollowsTheGrammar) {
    const ParseCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    if (c.value) {
        EXPECT_EQ(StrToFloat(text), *c.value);
        return;
    }
    ExpectError<EConvertError>([&] { StrToFloat(text); },
                               QStringLiteral("'%1' は浮動小数点数ではありません").arg(text));
}

// A separator without digits counts as 0, so "." and "-.e3" are accepted, but an "E" needs a
// mantissa before it and digits after it. Unlike in StrToInt, spaces may also follow the number.
// Exponents too long for an integer type must still give the right outcome: a huge negative one
// yields 0 and a huge positive one is an error.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToFloatTest,
    testing::Values(
        ParseCase{"0", 0.0L}, ParseCase{"0.5", 0.5L}, ParseCase{"  -2.5  ", -2.5L},
        ParseCase{"+7", 7.0L}, ParseCase{"1E20", 1e20L}, ParseCase{"1e-5", 1e-5L},
        ParseCase{"2.5E+3", 2500.0L}, ParseCase{".5", 0.5L}, ParseCase{"5.", 5.0L},
        ParseCase{".", 0.0L}, ParseCase{"-.e3", 0.0L}, ParseCase{".25e1", 2.5L},
        ParseCase{"1.15740740740741E-5", 1.15740740740741e-5L}, ParseCase{"1E-6000", 0.0L},
        ParseCase{"1E4900", 1e4900L}, ParseCase{"00000000000000000000000000001.5", 1.5L},
        ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt}, ParseCase{"-", std::nullopt},
        ParseCase{"E5", std::nullopt}, ParseCase{"1E", std::nullopt},
        ParseCase{"1E+", std::nullopt}, ParseCase{"0,5", 0.5L}, ParseCase{"1,2.3", std::nullopt},
        ParseCase{",", 0.0L}, ParseCase{"1.2.3", std::nullopt}, ParseCase{"1 2", std::nullopt},
        ParseCase{"12abc", std::nullopt}, ParseCase{"--1", std::nullopt},
        ParseCase{"$10", std::nullopt}, ParseCase{"INF", std::nullopt},
        ParseCase{"nan", std::nullopt}, ParseCase{"0x1p3", std::nullopt},
        ParseCase{"1E5000", std::nullopt}, ParseCase{"-1E99999999999999999999", std::nullopt},
        ParseCase{"1E-99999999999999999999", 0.0L}));

// Any value survives the trip through its text with 15 significant digits.
TEST(FloatText, RoundTripsToFifteenDigits) {
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    // Exponents from -30 to 30 make FloatToStr use both its plain and its scientific form.
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 2000; ++i) {
        const long double value = mantissa(random) * std::pow(10.0L, exponent(random));
        char expected[64];
        // One digit before the point and fourteen after it make the fifteen that FloatToStr keeps.
        // The trip is compared with this rounded value, because the digits beyond the fifteenth
        // are lost.
        std::snprintf(expected, sizeof expected, "%.14Le", value);
        ASSERT_EQ(StrToFloat(FloatToStr(value)), std::strtold(expected, nullptr))
            << FloatToStr(value).toStdString();
    }
}

// Trim removes ASCII white space but keeps the ideographic space U+3000. LowerCase changes ASCII
// letters only, leaving "Ä" and the full-width letters, while AnsiUpperCase also turns "ä" into
// "Ä".
TEST(TextCase, TrimsAndChangesCase) {
    EXPECT_EQ(Trim(QStringLiteral(" \t a b \r\n")), "a b");
    EXPECT_EQ(Trim(QStringLiteral("   ")), "");
    EXPECT_EQ(Trim(QStringLiteral("\u3000x\u3000")), QStringLiteral("\u3000x\u3000"));
    EXPECT_EQ(LowerCase(QStringLiteral("ALARM.INI Ä ＡＢ")), QStringLiteral("alarm.ini Ä ＡＢ"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("explorer.exe ä")), QStringLiteral("EXPLORER.EXE Ä"));
}

} // namespace
