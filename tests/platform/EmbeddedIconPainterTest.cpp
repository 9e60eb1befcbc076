#include "platform/tray/EmbeddedIconPainter.h"
#include "platform/graphics/LiveIcon.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace {

// A face-like picture: opaque strokes over a transparent square, so that both the tray's
// background and the picture show; each variant differs in its strokes.
QImage Picture(int variant, QSize size = QSize(32, 32)) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(2, 2, 28, 28);
    painter.setPen(QPen(QColor(255, 0, 0, 160), 3));
    painter.drawLine(16, 16, 4 + 7 * variant, 5 + 3 * variant);
    return picture;
}

// Where two captures differ, for a failure's message.
std::string Difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = " first at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                        QString::number(a.pixel(x, y), 16).toStdString() + " against " +
                        QString::number(b.pixel(x, y), 16).toStdString();
    return std::to_string(count) + " pixels differ" + first;
}

// On a real tray (set up by the test's script, which sets DORRIK_TRAY_DESKTOP): what the painter
// puts into the icon's window is, pixel for pixel, what Qt's tray widget paints there itself.
class EmbeddedIconPainterOnATray : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DORRIK_TRAY_DESKTOP"))
            GTEST_SKIP() << "needs an X display with a tray (run by its desktop test)";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        Pictures.SetImage(Picture(0));
        Tray.setIcon(Pictures.Icon());
        Tray.show();
        // Embedded, sized by the tray for good and shown there: its pixels can be read.
        QSize settled;
        int sameTimes = 0;
        ASSERT_TRUE(WaitUntil([&] {
            Window = EmbeddedWindow();
            const QSize size =
                Window && Shown().size() == Window->size() ? Window->size() : QSize();
            sameTimes = size.isValid() && size == settled ? sameTimes + 1 : 0;
            settled = size;
            return sameTimes == 10;
        })) << "the icon was not embedded in the tray";
    }

    static QWidget* EmbeddedWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QSystemTrayIconSys") && widget->isVisible() &&
                widget->width() > 1 && widget->height() > 1)
                return widget;
        return nullptr;
    }

    template <typename Condition> static bool WaitUntil(Condition condition) {
        const QDeadlineTimer deadline(10000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return true;
    }

    // What the X server shows in the window now.
    QImage Shown() const {
        QCoreApplication::processEvents();
        return Window->screen()->grabWindow(Window->winId()).toImage();
    }

    // Lets Qt paint the window itself, through its widget and backing store, and settle.
    QImage PaintedByQt() const {
        Window->repaint();
        return Shown();
    }

    LiveIcon Pictures;
    QSystemTrayIcon Tray;
    QWidget* Window = nullptr;
};

TEST_F(EmbeddedIconPainterOnATray, PutsThePixelsQtWouldPaint) {
    EmbeddedIconPainter painter(Window);
    const QImage first = PaintedByQt();
    // Pictures Qt scales into the window, and pictures of the window's own size.
    for (const QSize size : {QSize(32, 32), Window->size()}) {
        for (int variant : {1, 2, 3}) {
            Pictures.SetImage(Picture(variant, size));
            ASSERT_TRUE(painter.Paint(Pictures));
            const QImage direct = Shown();
            EXPECT_NE(direct, first) << "variant " << variant << " was not put into the window";
            const QImage byQt = PaintedByQt();
            EXPECT_TRUE(direct == byQt) << "variant " << variant << " at " << size.width() << "x"
                                        << size.height() << ": " << Difference(direct, byQt);
        }
    }
}

TEST_F(EmbeddedIconPainterOnATray, AnExposedWindowShowsTheLatestPictureNotQtsOlderOne) {
    EmbeddedIconPainter painter(Window);
    PaintedByQt();
    Pictures.SetImage(Picture(2));
    ASSERT_TRUE(painter.Paint(Pictures));
    const QImage latest = Shown();
    // A window that stood over the icon goes away: the server clears the icon's window and asks
    // the program to paint it again.
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    cover.setGeometry(QRect(Window->mapToGlobal(QPoint(0, 0)), Window->size()));
    cover.show();
    ASSERT_TRUE(WaitUntil([&] { return Shown() != latest; })) << "the cover did not show";
    cover.hide();
    QImage shown;
    EXPECT_TRUE(WaitUntil([&] { return (shown = Shown()) == latest; }))
        << "the window shows an older picture once uncovered: " << Difference(shown, latest);
}

} // namespace
