// The least a Qt Widgets program with one notification icon costs: the floor Dorrik's memory is
// measured against. It draws its icon once with the fonts Dorrik loads (the desktop's default and
// the two Japanese faces of the settings window and the clock) and then only waits.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSystemTrayIcon>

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
    return QApplication::exec();
}
