// Saves a picture of each page of the settings window as the program draws it, with every
// setting at its default: DIR/settings-<page>SUFFIX.png.
// Usage: QT_QPA_PLATFORM=offscreen [QT_SCALE_FACTOR=2] dorrik-settings-shot DIR [SUFFIX]
#include "app/DorrikSrc.h"
#include "platform/application/Application.h"
#include "platform/rtl/Paths.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fputs("usage: dorrik-settings-shot DIR [SUFFIX]\n", stderr);
        return 2;
    }
    const QDir target(arguments.at(1));
    const QString suffix = arguments.value(2);

    // A settings file of its own that does not exist: every setting at its default.
    const QTemporaryDir home;
    platform::SetExeNameSource([path = home.path()] { return path + QStringLiteral("/Dorrik"); });
    InitResources();
    platform::Application().Icon().SetImage(QImage(QStringLiteral(":/icons/MAINICON")));

    TDorrikForm form;
    form.setWindowState(Qt::WindowNoState);
    form.show();
    const std::pair<QWidget*, const char*> pages[] = {{form.ViewSheet, "view"},
                                                      {form.RingSheet, "alarm"},
                                                      {form.ExecuteSheet, "launch"},
                                                      {form.AboutSheet, "about"}};
    for (const auto& [page, name] : pages) {
        form.ConfigMenu->setCurrentWidget(page);
        const QString file =
            target.filePath(QStringLiteral("settings-%1%2.png").arg(QLatin1String(name), suffix));
        if (!form.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
