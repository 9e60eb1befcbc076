#pragma once

namespace platform {

class NotifyArea;
class SoundPlayer;
class ShellLauncher;
class MessageBoxService;
class DialogService;
class WindowServices;
class DesktopShell;

// The desktop services behind the platform's calls (Shell_NotifyIconA, PlaySoundA, ShellExecute,
// MessageBoxA, the common dialogs, ShowWindow and the cursor, the shell's name): the Qt/Linux
// backends, chosen by the program's entry point, or a test's doubles. A call whose service is
// not there answers as its header says.
struct Services {
    NotifyArea* Tray = nullptr;
    SoundPlayer* Sound = nullptr;
    ShellLauncher* Launcher = nullptr;
    MessageBoxService* MessageBoxes = nullptr;
    DialogService* Dialogs = nullptr;
    WindowServices* Windows = nullptr;
    DesktopShell* Shell = nullptr;
};

// The services in use now; any thread may ask.
Services CurrentServices();

// Puts the services given in use while it lives, in place of all before (one not given: none);
// at its end the ones before come back, so installations nest. A test that changes one service
// starts from CurrentServices().
class InstalledServices {
public:
    explicit InstalledServices(const Services& services);
    ~InstalledServices();
    InstalledServices(const InstalledServices&) = delete;
    InstalledServices& operator=(const InstalledServices&) = delete;

private:
    Services FBefore;
};

} // namespace platform
