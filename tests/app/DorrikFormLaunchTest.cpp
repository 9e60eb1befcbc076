/*
 * Checks when the form hands its stored program to the shell and with which arguments, using a
 * recorder in place of a real launch. Creating the form launches a program whose file exists,
 * while a tick landing on midnight hands the stored path over untested. Each test supplies the
 * settings before the form is made, then reads Shell.Calls, which keeps growing through the test.
 */
#include "DorrikFormFixture.h"
#include "RecordingShell.h"

#include <gmock/gmock.h>

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using DorrikFormLaunch = DorrikFormFixture;

TEST_F(DorrikFormLaunch, NothingStartsWithoutAProgram) {
    StartAt(QTime(23, 59, 59), {});
    TickAt(QTime(0, 0, 0), 1);
    EXPECT_EQ(Shell.Calls.size(), 1u) << "the date change hands even an empty path over";
    EXPECT_EQ(Shell.Calls[0].File, QString());
}

TEST_F(DorrikFormLaunch, AnExistingLaunchProgramStartsOnceWithItsFolder) {
    const QString program = FolderPath() + QStringLiteral("/tool");
    WriteFileBytes(program, "#!/bin/sh\n");
    WriteSettings("[System]\nExecute=" + Fenced(program.toUtf8()) + "\nOption=" + Fenced("-a b") +
                  "\n");
    MakeForm();
    EXPECT_THAT(Shell.Calls, ElementsAre(RecordingShell::Call{
                                 QStringLiteral("Open"), program, QStringLiteral("-a b"),
                                 FolderPath() + QStringLiteral("/"), SW_SHOW}));
}

TEST_F(DorrikFormLaunch, AMissingLaunchProgramDoesNotStart) {
    WriteSettings("[System]\nExecute=" + Fenced("/nowhere/tool") + "\n");
    MakeForm();
    EXPECT_THAT(Shell.Calls, IsEmpty());
}

const QByteArray MissingProgram = "[System]\nExecute=\xA2/nowhere/tool\xA3\n";

// MissingProgram has no Option line, so the expected argument is the default -OnlyDraw.
RecordingShell::Call LaunchOfMissing() {
    return {QStringLiteral("Open"), QStringLiteral("/nowhere/tool"), QStringLiteral("-OnlyDraw"),
            QStringLiteral("/nowhere/"), SW_SHOW};
}

TEST_F(DorrikFormLaunch, TheDateChangeLaunchesWithoutTestingTheFile) {
    StartAt(QTime(23, 59, 59), MissingProgram);
    EXPECT_THAT(Shell.Calls, IsEmpty());
    TickAt(QTime(0, 0, 0), 1);
    EXPECT_THAT(Shell.Calls, ElementsAre(LaunchOfMissing()));
    // Half past midnight on the same new day adds no call; the second arrival at 00:00:00 does,
    // making two.
    TickAt(QTime(0, 30, 0), 1);
    TickAt(QTime(23, 59, 0)); // the clock is set back across midnight
    TickAt(QTime(0, 0, 0), 1);
    EXPECT_THAT(Shell.Calls, ElementsAre(LaunchOfMissing(), LaunchOfMissing()));
}

TEST_F(DorrikFormLaunch, ASleepAcrossMidnightLaunchesNothing) {
    // The tick jumps from 23:00 to 07:00 on the next day, so none falls on 00:00:00.
    StartAt(QTime(23, 0, 0), MissingProgram);
    TickAt(QTime(7, 0, 0), 1);
    EXPECT_THAT(Shell.Calls, IsEmpty());
}

} // namespace
