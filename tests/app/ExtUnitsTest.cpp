/*
 * Checks the free helpers of app/ExtUnits.h: finding a component by name, taking the hour from a
 * date-time, the larger of two integers, rewriting integer text, and launching programs or links.
 * The plain functions are driven by tables of values. The launchers are checked from two sides: a
 * recording shell installed in the services shows the exact arguments handed on, and a probe
 * program that is really started reports its folder and arguments.
 */
#include "app/ExtUnits.h"

#include "platform/launch/ShellExecute.h"
#include "platform/services/Services.h"

#include "ArgumentProbe.h"
#include "QtPrinters.h"
#include "RecordingShell.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class FindComponentByNameTest : public testing::Test {
protected:
    FindComponentByNameTest() {
        for (const char* name : {"WaveSelBtn1", "PlayBtn1", "PlayBtn2", "PlayBtn3", "PlayBtn4"})
            Add(name);
    }
    Component* Add(const QString& name) {
        auto* component = new Component(&FForm);
        component->SetName(name);
        return component;
    }

    Component FForm{nullptr};
};

TEST_F(FindComponentByNameTest, FindsTheExactName) {
    // The fixture adds WaveSelBtn1 first, so the indexes run 0 WaveSelBtn1, 1 PlayBtn1, 2
    // PlayBtn2, 3 PlayBtn3. A name put earlier in the fixture's list would shift them.
    EXPECT_EQ(FindComponentByName("PlayBtn3", &FForm), FForm.Components()[3]);
    EXPECT_EQ(FindComponentByName("PlayBtn5", &FForm), nullptr);
    EXPECT_EQ(FindComponentByName("playbtn1", &FForm), nullptr);
    EXPECT_EQ(FindComponentByName("", &FForm), nullptr);
}

TEST_F(FindComponentByNameTest, TheLastOfEqualNamesWins) {
    // The fixture has already added a PlayBtn1, so a search that stops at the first match from the
    // front would return the older one and fail.
    Component* later = Add("PlayBtn1");
    EXPECT_EQ(FindComponentByName("PlayBtn1", &FForm), later);
}

struct HourCase {
    double value;
    uint16_t hour;
};

class HourOfTimeTest : public testing::TestWithParam<HourCase> {};

TEST_P(HourOfTimeTest, IgnoresTheDate) {
    EXPECT_EQ(HourOfTime(GetParam().value), GetParam().hour);
}

// The hour comes from the fraction of the day: 2.75 leaves 0.75, and 0.75 * 24 = 18. The value
// 0.999999999999 is less than a microsecond before midnight; it has to come out as 0, never as 24.
INSTANTIATE_TEST_SUITE_P(Values, HourOfTimeTest,
                         testing::Values(HourCase{0.5, 12}, HourCase{0.999999999999, 0},
                                         HourCase{2.75, 18}, HourCase{0, 0},
                                         HourCase{EncodeTime(23, 59, 59, 999), 23},
                                         HourCase{36000 + EncodeTime(6, 59, 59, 0), 6}));

TEST(IntMax, GivesTheLarger) {
    EXPECT_EQ(IntMax(-5, 0), 0);
    EXPECT_EQ(IntMax(7, 0), 7);
    EXPECT_EQ(IntMax(3, 3), 3);
    // A comparison by subtraction would overflow on these two.
    EXPECT_EQ(IntMax(INT32_MIN, INT32_MAX), INT32_MAX);
}

struct NormalizeCase {
    const char* text;
    const char* normal;
};

class NormalizeIntTextTest : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeIntTextTest, WritesThePlainNumber) {
    EXPECT_EQ(NormalizeIntText(GetParam().text), GetParam().normal);
}

// Leading spaces are accepted, trailing ones are not. After "$" the digits are hexadecimal: 1F is
// 1 * 16 + 15 = 31, and FFFFFFFF fills all 32 bits, which reads as -1. Decimal 2147483648 is one
// above the largest int32 and gives 0, like text that is no number.
INSTANTIATE_TEST_SUITE_P(Texts, NormalizeIntTextTest,
                         testing::Values(NormalizeCase{"  12", "12"}, NormalizeCase{"007", "7"},
                                         NormalizeCase{"+5", "5"}, NormalizeCase{"-3", "-3"},
                                         NormalizeCase{"$1F", "31"},
                                         NormalizeCase{"$FFFFFFFF", "-1"}, NormalizeCase{"-0", "0"},
                                         NormalizeCase{"12a", "0"}, NormalizeCase{"12 ", "0"},
                                         NormalizeCase{"", "0"}, NormalizeCase{"2147483648", "0"}));

TEST(Launchers, HandTheShellTheirArguments) {
    RecordingShell shell;
    // The shell is declared first so that it outlives the services that point to it.
    const InstalledServices installed({.Launcher = &shell});
    ExecuteProgram("/opt/tools/Prog", "-OnlyDraw");
    ExecuteProgram("Prog", "");
    ExecuteProgram("", "");
    ShellOpen("mailto:someone@example.org");
    using Call = RecordingShell::Call;
    // The folder is the program's path up to and including the last slash, so a bare name gives an
    // empty one. ShellOpen passes no parameters and no folder at all, which the record keeps apart
    // from empty text.
    EXPECT_EQ(shell.Calls,
              (std::vector<Call>{
                  {"Open", "/opt/tools/Prog", "-OnlyDraw", "/opt/tools/", SW_SHOW},
                  {"Open", "Prog", "", "", SW_SHOW},
                  {"Open", "", "", "", SW_SHOW},
                  {"Open", "mailto:someone@example.org", std::nullopt, std::nullopt, SW_SHOW}}));
}

struct ParameterCase {
    const char* parameters;
    QStringList arguments;
};

class ExecuteProgramRun : public testing::TestWithParam<ParameterCase> {};

TEST_P(ExecuteProgramRun, StartsTheProgramInItsOwnFolder) {
    ArgumentProbe probe;
    // This file lies in the folder the program starts in, where a shell given "; rm -rf x" would
    // delete it.
    QFile x(probe.Folder() + "x");
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    x.close();
    ExecuteProgram(probe.Program(), QString::fromUtf8(GetParam().parameters));
    EXPECT_EQ(probe.Report(), QStringList{QDir(probe.Folder()).path()} + GetParam().arguments);
    // Text a shell would act on has done nothing.
    EXPECT_TRUE(x.exists());
    EXPECT_FALSE(QFile::exists(probe.Folder() + "made"));
}

// Spaces split the parameters, double quotes hold a part together, and \" inside quotes is a plain
// quote character. Shell syntax gets no meaning: "$(touch made)" is merely cut at its space into
// two arguments.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ExecuteProgramRun,
    testing::Values(ParameterCase{"-OnlyDraw", {"-OnlyDraw"}}, ParameterCase{"", {}},
                    ParameterCase{"-f \"a b.wav\" \"say \\\"hi\\\"\"",
                                  {"-f", "a b.wav", "say \"hi\""}},
                    ParameterCase{"; rm -rf x", {";", "rm", "-rf", "x"}},
                    ParameterCase{"$(touch made) `touch made` | tee made",
                                  {"$(touch", "made)", "`touch", "made`", "|", "tee", "made"}}));

} // namespace
