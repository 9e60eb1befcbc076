/*
 * Keeps one process-wide set of service pointers and lets a scope object swap it and put it back.
 * The set owns nothing, so a service must outlive its installation.
 */
#include "platform/services/Services.h"

#include <atomic>

namespace platform {

namespace {

// Each pointer on its own: a thread of the program (an icon's animation) may call while the
// main thread installs.
struct InUse {
    std::atomic<NotifyArea*> Tray = nullptr;
    std::atomic<SoundPlayer*> Sound = nullptr;
    std::atomic<ShellLauncher*> Launcher = nullptr;
    std::atomic<MessageBoxService*> MessageBoxes = nullptr;
    std::atomic<DialogService*> Dialogs = nullptr;
    std::atomic<WindowServices*> Windows = nullptr;
    std::atomic<DesktopShell*> Shell = nullptr;
};

InUse& Installed() {
    static InUse installed;
    return installed;
}

// The pointers change one after another, so a reader on another thread may get a mix of old and
// new during a swap.
void Put(const Services& services) {
    InUse& in = Installed();
    in.Tray = services.Tray;
    in.Sound = services.Sound;
    in.Launcher = services.Launcher;
    in.MessageBoxes = services.MessageBoxes;
    in.Dialogs = services.Dialogs;
    in.Windows = services.Windows;
    in.Shell = services.Shell;
}

} // namespace

Services CurrentServices() {
    const InUse& in = Installed();
    return {in.Tray, in.Sound, in.Launcher, in.MessageBoxes, in.Dialogs, in.Windows, in.Shell};
}

InstalledServices::InstalledServices(const Services& services) : FBefore(CurrentServices()) {
    Put(services);
}

InstalledServices::~InstalledServices() {
    // Restores the whole set, so nested installations have to end in the reverse order of their
    // start.
    Put(FBefore);
}

} // namespace platform
