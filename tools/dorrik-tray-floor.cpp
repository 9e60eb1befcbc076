// The least a Qt Widgets program with one notification icon costs: the floor Dorrik's memory and
// CPU time are measured against. It draws its icon once with the fonts Dorrik loads (the
// desktop's default and the two Japanese faces of the settings window and the clock) and then only
// wakes once a second, as a clock must, doing nothing.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.drawText(0, 10, QStringLiteral("12"));
        for (const QString& family : {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")}) {
            painter.setFont(QFont(family, 9));
            painter.drawText(0, 30, QStringLiteral("時計"));
        }
    }
    QSystemTrayIcon icon(QIcon(QPixmap::fromImage(picture)));
    icon.show();
    QTimer second;
    second.setTimerType(Qt::PreciseTimer);
    QObject::connect(&second, &QTimer::timeout, [] {});
    second.start(1000);
    return QApplication::exec();
}
