#pragma once

#include "platform/windows/Dialogs.h"

#include <QFileDialog>
#include <memory>

namespace platform {

// The file chooser OpenFile shows for request, made but not yet shown.
std::unique_ptr<QFileDialog> MakeFileDialog(const OpenFileRequest& request);

// QFileDialog and QColorDialog, modal to the whole program while open.
class QtDialogs : public DialogService {
public:
    std::optional<QString> OpenFile(const OpenFileRequest& request) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
};

} // namespace platform
