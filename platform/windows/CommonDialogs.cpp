/*
 * Runs each chooser through the installed dialog service, handing over the component's stored
 * values and overwriting them only when the user confirms.
 */
#include "platform/windows/CommonDialogs.h"

#include "platform/services/Services.h"
#include "platform/windows/Dialogs.h"

namespace platform {

bool TOpenDialog::Execute() {
    DialogService* service = CurrentServices().Dialogs;
    if (!service)
        return false;
    // FFileName is both input and result, so the next Execute opens with the last chosen file
    // selected.
    const std::optional<QString> chosen =
        service->OpenFile({FTitle, QtNameFilters(FFilter), FInitialDir, FFileName});
    if (!chosen)
        return false;
    FFileName = *chosen;
    return true;
}

bool TColorDialog::Execute() {
    DialogService* service = CurrentServices().Dialogs;
    if (!service)
        return false;
    const std::optional<TColor> chosen = service->ChooseColor(FColor);
    if (!chosen)
        return false;
    FColor = *chosen;
    return true;
}

} // namespace platform
