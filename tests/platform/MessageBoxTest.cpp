#include "platform/system/MessageBox.h"
#include "platform/system/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QMessageBox* OpenBox() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}

TEST(MessageBoxA, WithoutAServiceShowsNothingAndAnswersZero) {
    EXPECT_EQ(MessageBoxA(0, QStringLiteral("x"), QStringLiteral("y"), MB_OK), 0);
}

// The box blocks its caller only: timers and other windows go on while it is open.
TEST(QtMessageBoxTest, KeepsTheEventLoopGoingUntilClosed) {
    QtMessageBox service;
    SetMessageBoxService(&service);
    QWidget other;
    other.show();
    int ticks = 0;
    QString text;
    QString caption;
    bool otherUsable = false;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks < 3)
            return;
        QMessageBox* box = OpenBox();
        if (!box)
            return;
        text = box->text();
        caption = box->windowTitle();
        otherUsable = !QApplication::activeModalWidget() && box->parentWidget() == nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    ticker.start();
    EXPECT_EQ(MessageBoxA(0, QStringLiteral("時刻です"), QStringLiteral("Dorrik"), MB_OK), IDOK);
    SetMessageBoxService(nullptr);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(text, QStringLiteral("時刻です"));
    EXPECT_EQ(caption, QStringLiteral("Dorrik"));
    EXPECT_TRUE(otherUsable);
}

} // namespace
