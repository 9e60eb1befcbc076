/*
 * Opens message boxes through MessageBoxA, which does not return until the box is closed. A test
 * that shows a box therefore sets up beforehand a timer callback that finds it, looks at it and
 * closes it from inside the blocking call. What the callback sees goes into locals that are
 * compared once the call has returned. InstalledServices provides the Qt box; the first test runs
 * without it.
 */
#include "platform/windows/MessageBox.h"
#include "platform/services/Services.h"
#include "platform/windows/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Searches the top-level windows because MessageBoxA hands out no pointer to its box. Gives null
// while no box is visible.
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
    const InstalledServices installed({.MessageBoxes = &service});
    QWidget other;
    other.show();
    int ticks = 0;
    QString text;
    QString caption;
    bool otherUsable = false;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // The first two ticks only count, so the box is closed at the third at the earliest, which
        // shows that timers keep running during the blocking call.
        if (++ticks < 3)
            return;
        QMessageBox* box = OpenBox();
        if (!box)
            return;
        text = box->text();
        caption = box->windowTitle();
        // With no active modal widget, the box does not keep input from the other window.
        otherUsable = !QApplication::activeModalWidget() && box->parentWidget() == nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    ticker.start();
    EXPECT_EQ(MessageBoxA(0, QStringLiteral("時刻です"), QStringLiteral("Dorrik"), MB_OK), IDOK);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(text, QStringLiteral("時刻です"));
    EXPECT_EQ(caption, QStringLiteral("Dorrik"));
    EXPECT_TRUE(otherUsable);
}

// Ctrl+C copies the caption, the text and the button between dashed lines; other keys still
// work (Escape closes the box).
TEST(QtMessageBoxTest, CopiesItsMessageWithCtrlC) {
    QtMessageBox service;
    const InstalledServices installed({.MessageBoxes = &service});
    QApplication::clipboard()->clear();
    QString copied;
    // The zero timer fires once an event loop runs, which here happens inside MessageBoxA.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = OpenBox();
        ASSERT_NE(box, nullptr);
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
        QApplication::sendEvent(box, &copy);
        copied = QApplication::clipboard()->text();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
    // Escape closes the box, and the answer is still IDOK.
    EXPECT_EQ(MessageBoxA(0, QStringLiteral("時刻です"), QStringLiteral("Dorrik"), MB_OK), IDOK);
    EXPECT_EQ(copied, QStringLiteral("---------------------------\nDorrik\n"
                                     "---------------------------\n時刻です\n"
                                     "---------------------------\nOK\n"
                                     "---------------------------\n"));
}

} // namespace
