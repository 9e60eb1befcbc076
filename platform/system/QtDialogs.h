#pragma once

#include "platform/system/Dialogs.h"

namespace platform {

// QFileDialog and QColorDialog, modal to the whole program while open.
class QtDialogs : public DialogService {
public:
    std::optional<QString> OpenFile(const OpenFileRequest& request) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
};

} // namespace platform
