#include "app/DorrikSrc.h"
#include "app/Shutdown.h"
#include "platform/application/Application.h"
#include "platform/system/CanberraSound.h"
#include "platform/system/DesktopShell.h"
#include "platform/system/QtDialogs.h"
#include "platform/system/QtMessageBox.h"
#include "platform/system/QtNotifyArea.h"
#include "platform/system/QtWindowServices.h"
#include "resources/Resources.h"

#include <QApplication>
#include <memory>

using namespace platform;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program lives in the notification area; closing a message box must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    UseLocale(QLocale::system());

    QtNotifyArea notifyArea;
    QtWindowServices windowServices;
    CanberraSound sound;
    QtMessageBox messageBoxes;
    QtDialogs dialogs;
    QtDesktopShell desktopShell([&notifyArea] { return notifyArea.Available(); });
    SetNotifyArea(&notifyArea);
    SetWindowServices(&windowServices);
    SetSoundPlayer(&sound);
    SetMessageBoxService(&messageBoxes);
    SetDialogService(&dialogs);
    SetDesktopShell(&desktopShell);

    Application().SetTitle(QStringLiteral("Dorrik"));
    InitResources();
    Application().Icon().SetImage(QImage(QStringLiteral(":/icons/MAINICON")));

    int result = 0;
    {
        TDorrikForm form;
        form.OnTerminate = [] { QCoreApplication::quit(); };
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
    }

    SetDesktopShell(nullptr);
    SetDialogService(nullptr);
    SetMessageBoxService(nullptr);
    SetSoundPlayer(nullptr);
    SetWindowServices(nullptr);
    SetNotifyArea(nullptr);
    return result;
}
