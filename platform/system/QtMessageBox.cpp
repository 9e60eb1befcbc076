/*
 * Shows a box with a single OK button and waits in a local event loop, so other windows stay
 * usable; however it is closed, the answer is IDOK.
 */
#include "platform/system/QtMessageBox.h"

#include <QEventLoop>
#include <QMessageBox>

namespace platform {

int QtMessageBox::MessageBox(HWND, const QString& text, const QString& caption, UINT) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::NonModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
    return IDOK;
}

} // namespace platform
