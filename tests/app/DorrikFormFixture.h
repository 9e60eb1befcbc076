#pragma once

#include "FakeClock.h"
#include "FileBytes.h"
#include "FixedDesktopShell.h"
#include "QtPrinters.h"
#include "RecordingDesktop.h"
#include "RecordingShell.h"
#include "RecordingSound.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBox.h"
#include "app/DorrikSrc.h"
#include "platform/application/Application.h"
#include "platform/rtl/Paths.h"
#include "platform/services/Services.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A string value as the settings file stores it, between its fence bytes.
inline QByteArray Fenced(const QByteArray& value) {
    return "\xA2" + value + "\xA3";
}

// The form with every desktop service replaced, its settings file in a folder of its own and
// the time in the test's hand. Tests write the settings, make the form, then tick.
class DorrikFormFixture : public testing::Test {
protected:
    DorrikFormFixture() {
        platform::SetExeNameSource(
            [path = FDir.path()] { return path + QStringLiteral("/Dorrik"); });
        platform::Application().SetErrorReporter(
            [this](const QString&, const QString& message) { Errors.push_back(message); });
    }
    ~DorrikFormFixture() override {
        Form.reset();
        platform::Application().SetErrorReporter(nullptr);
        platform::ResetExeNameSource();
    }

    QString IniPath() const { return FDir.path() + QStringLiteral("/Dorrik.ini"); }
    QString FolderPath() const { return FDir.path(); }
    void WriteSettings(const QByteArray& bytes) { WriteFileBytes(IniPath(), bytes); }

    TDorrikForm& MakeForm() {
        Form = std::make_unique<TDorrikForm>();
        Form->OnTerminate = [this] { ++Terminations; };
        return *Form;
    }

    // The form made at the given time of the test day, with these settings.
    TDorrikForm& StartAt(QTime time, const QByteArray& settings) {
        WriteSettings(settings);
        Time.Set(QDateTime(Day, time));
        return MakeForm();
    }

    // One tick of the clock at the given time of the test day (or another day), the time having
    // passed until then.
    void TickAt(QTime time, int dayOffset = 0) {
        Time.RunTo(QDateTime(Day.addDays(dayOffset), time));
        Form->Clock->TimerTick(nullptr);
    }

    std::vector<QString> SoundNames() const {
        std::vector<QString> names;
        for (const RecordingSound::Call& call : Sound.Calls)
            names.push_back(call.Name);
        return names;
    }

    QTemporaryDir FDir;
    const QDate Day{2024, 1, 3}; // a Wednesday
    FakeClock Time{QDateTime(QDate(2024, 1, 3), QTime(10, 0, 0))};
    RecordingDesktop Desktop;
    RecordingShell Shell;
    RecordingSound Sound;
    ScriptedMessageBox Boxes;
    ScriptedDialogs Dialogs;
    FixedDesktopShell DesktopShell{QStringLiteral("EXPLORER.EXE")};
    platform::InstalledServices Installed{{.Tray = &Desktop,
                                           .Sound = &Sound,
                                           .Launcher = &Shell,
                                           .MessageBoxes = &Boxes,
                                           .Dialogs = &Dialogs,
                                           .Windows = &Desktop,
                                           .Shell = &DesktopShell}};
    std::vector<QString> Errors;
    int Terminations = 0;
    std::unique_ptr<TDorrikForm> Form;
};
