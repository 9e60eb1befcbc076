/*
 * Shows a message box that is not modal and yet returns to its caller only after it is closed. The
 * owner and flags passed in are not used. The box has just an OK button, so the answer is IDOK
 * however the user closes it.
 */
#include "platform/windows/QtMessageBox.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace platform {

namespace {

// Users copy a box's message with Ctrl+C, as the desktop's own message boxes allow: caption,
// text and buttons between dashed lines.
class CopyableMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(CopyText());
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    QString CopyText() const {
        const QString line = QStringLiteral("---------------------------\n");
        QStringList buttonTexts;
        // Button texts can hold a mnemonic mark, so "&OK" is copied as "OK".
        for (const QAbstractButton* button : buttons())
            buttonTexts << button->text().remove(u'&');
        return line + windowTitle() + u'\n' + line + text() + u'\n' + line +
               buttonTexts.join(QStringLiteral("   ")) + u'\n' + line;
    }
};

} // namespace

int QtMessageBox::MessageBox(HWND, const QString& text, const QString& caption, UINT) {
    CopyableMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::NonModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QEventLoop loop;
    // finished comes for the button, Escape and the window's close button alike, so each of them
    // ends the loop and lets the caller go on.
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
    return IDOK;
}

} // namespace platform
