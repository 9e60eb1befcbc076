// A small program with one TTaskBar on the real desktop: a red icon in the notification area
// and a popup menu on the right button, for a desktop test to click.

#include "platform/application/Application.h"
#include "platform/services/Services.h"
#include "platform/tray/QtNotifyArea.h"
#include "platform/windows/QtWindowServices.h"
#include "shell/TaskBar.h"

#include <QApplication>
#include <QPainter>

using namespace platform;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QtNotifyArea area;
    QtWindowServices windows;
    const InstalledServices installed({.Tray = &area, .Windows = &windows});

    QImage face(32, 32, QImage::Format_ARGB32);
    face.fill(Qt::transparent);
    QPainter(&face).fillRect(4, 4, 24, 24, Qt::red);
    Application().Icon().SetImage(face);

    Component form(nullptr);
    form.SetLoading(true);
    auto* menu = new TPopupMenu(&form);
    menu->Menu().addAction(QStringLiteral("終了(&X)"), &QApplication::quit);
    auto* taskBar = new TTaskBar(&form);
    taskBar->SetEnableTaskBar(false);
    taskBar->SetEnableTaskTray(true);
    taskBar->SetPopupMenuRight(menu);
    taskBar->Loaded();
    taskBar->SetTips(QStringLiteral("Dorrik"));
    return QApplication::exec();
}
