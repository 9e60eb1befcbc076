/*
 * Shows Qt's file and colour dialogs through exec() and turns a cancelled one into an empty
 * optional.
 */
#include "platform/windows/QtDialogs.h"

#include <QColorDialog>
#include <QDir>

namespace platform {

std::unique_ptr<QFileDialog> MakeFileDialog(const OpenFileRequest& request) {
    auto dialog = std::make_unique<QFileDialog>(nullptr, request.Title, request.InitialDir);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(request.Filters);
    // The dialog has no parent window to keep it in front, so without this flag it could open
    // behind the program's other windows.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (!request.FileName.isEmpty())
        dialog->selectFile(request.FileName);
    return dialog;
}

std::optional<QString> QtDialogs::OpenFile(const OpenFileRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    // Qt reports paths with forward slashes; this gives backslashes on Windows and leaves the path
    // unchanged on Linux.
    return QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
}

std::optional<TColor> QtDialogs::ChooseColor(TColor initial) {
    QColorDialog dialog(ToQColor(initial));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return FromQColor(dialog.selectedColor());
}

} // namespace platform
