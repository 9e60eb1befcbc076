/*
 * Asks the current dialog service for a file or a colour; without a service or a choice, Execute
 * returns false and leaves the stored value unchanged.
 */
#include "app/Dialogs.h"

#include "platform/system/Dialogs.h"

using namespace platform;

bool TOpenDialog::Execute() {
    DialogService* service = CurrentDialogService();
    if (!service)
        return false;
    const std::optional<QString> chosen =
        service->OpenFile({FTitle, QtNameFilters(FFilter), FInitialDir, FFileName});
    if (!chosen)
        return false;
    // The next Execute hands this name to the service again.
    FFileName = *chosen;
    return true;
}

bool TColorDialog::Execute() {
    DialogService* service = CurrentDialogService();
    if (!service)
        return false;
    const std::optional<TColor> chosen = service->ChooseColor(FColor);
    if (!chosen)
        return false;
    FColor = *chosen;
    return true;
}
