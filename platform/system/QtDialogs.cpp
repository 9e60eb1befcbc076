/*
 * Asks the user for a file or a colour with Qt's own dialogs, each blocking in exec until it
 * closes; a cancelled dialog answers nothing.
 */
#include "platform/system/QtDialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>

namespace platform {

std::optional<QString> QtDialogs::OpenFile(const OpenFileRequest& request) {
    QFileDialog dialog(nullptr, request.Title, request.InitialDir);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(request.Filters);
    // The dialog has no parent window to stay above, so without this flag it could end up behind
    // the program's windows.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

std::optional<TColor> QtDialogs::ChooseColor(TColor initial) {
    QColorDialog dialog(ToQColor(initial));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return FromQColor(dialog.selectedColor());
}

} // namespace platform
