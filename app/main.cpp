#include "app/CommandLine.h"
#include "app/DorrikSrc.h"
#include "app/Shutdown.h"
#include "app/SingleInstance.h"
#include "platform/application/Application.h"
#include "platform/services/Services.h"
#include "platform/sound/DesktopSoundPlayer.h"
#include "platform/tray/DesktopShell.h"
#include "platform/tray/QtNotifyArea.h"
#include "platform/windows/QtDialogs.h"
#include "platform/windows/QtMessageBox.h"
#include "platform/windows/QtWindowServices.h"
#include "resources/Resources.h"
#include "settings/IniGT.h"

#include <QApplication>
#include <cstdio>
#include <memory>
#include <vector>

using namespace platform;

int main(int argc, char** argv) {
    if (const std::optional<int> status = RunEndingOption(argc, argv))
        return *status;
    // The program's own choice of platforms goes to Qt as the option a user would give: in the
    // environment it would reach the programs the clock starts.
    std::vector<char*> arguments(argv, argv + argc);
    QStringList given;
    for (char* argument : arguments)
        given.append(QString::fromLocal8Bit(argument));
    QByteArray platformOption = "-platform";
    QByteArray platform = SessionPlatform(given, [](const char* name) {
                              return qgetenv(name);
                          }).value_or(QByteArray());
    if (!platform.isEmpty() && !arguments.empty())
        arguments.insert(arguments.begin() + 1, {platformOption.data(), platform.data()});
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    // The desktop ties the program's windows to its application entry and icon by these names:
    // the X11 class (the entry's StartupWMClass) and the Wayland application id (the entry's name).
    QGuiApplication::setApplicationName(QStringLiteral("Dorrik"));
    QGuiApplication::setDesktopFileName(QStringLiteral(DORRIK_APP_ID));
    QApplication app(count, arguments.data());
    // The settings file the form will use names the one program that may run on it.
    SingleInstance instance(ApplicationIniPath(DefaultIniFileName()));
    switch (instance.Claim()) {
    case SingleInstance::Role::First:
        break;
    case SingleInstance::Role::AskedRunning:
        return 0;
    case SingleInstance::Role::NoAnswer:
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "Dorrik: %s\n", qPrintable(instance.Problem()));
        return 1;
    }
    // The program lives in the notification area; closing a message box must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    UseLocale(QLocale::system());

    QtNotifyArea notifyArea;
    QtWindowServices windowServices;
    DesktopSoundPlayer sound;
    QtMessageBox messageBoxes;
    QtDialogs dialogs;
    QtDesktopShell desktopShell([&notifyArea] { return notifyArea.Available(); });
    const InstalledServices services({.Tray = &notifyArea,
                                      .Sound = &sound,
                                      .MessageBoxes = &messageBoxes,
                                      .Dialogs = &dialogs,
                                      .Windows = &windowServices,
                                      .Shell = &desktopShell});

    Application().SetTitle(QStringLiteral("Dorrik"));
    InitResources();
    Application().Icon().SetImage(PictureResource(QStringLiteral(":/icons/MAINICON")));

    int result = 0;
    {
        TDorrikForm form;
        form.OnTerminate = [] { QCoreApplication::quit(); };
        instance.OnShow = [&form] { form.ConfigSelClick(&form); };
        // The polite signals end the program as its exit command does (settings written,
        // notification icon removed), but nobody is there to answer a box.
        ShutdownSignals shutdown([&form] {
            form.EndQuietly();
            QCoreApplication::quit();
        });
        SessionEnd session([&form] { form.SaveQuietly(); }, [&form] { form.EndQuietly(); });
        QObject::connect(&notifyArea, &QtNotifyArea::AvailabilityChanged, &form,
                         [&form] { form.DesktopChanged(); });
        notifyArea.SetPanelMenu(&form.RMenu->Menu());
        form.ShowAtStart();
        result = QApplication::exec();
        instance.OnShow = nullptr;
    }
    return result;
}
