#pragma once

#include "app/FormLayout.h"
#include "app/TickEvents.h"
#include "platform/application/QuietSeconds.h"
#include "platform/graphics/LiveIcon.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/PopupMenu.h"
#include "platform/windows/CommonDialogs.h"
#include "settings/IniGT.h"
#include "shell/DROPDST.h"
#include "shell/TaskBar.h"
#include "ui_DorrikForm.h"

#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };

// Whether a desktop shell value names Explorer: its file-name part (after the last "\" or ":"),
// upper-cased, is exactly EXPLORER.EXE.
bool IsExplorerShell(const QString& shell);

// The seconds since midnight of a time of day, to the whole second.
int SecondOfDay(platform::TDateTime time);

// A screen of the desktop: all of it, and the part windows may take (its work area: without the
// panels' strips).
struct ScreenArea {
    QRect Geometry;
    QRect WorkArea;
};

// Where a window of the given size stored at that position stands at start, the screens given
// with the primary one first. A position past the primary screen's far edge starts over at 0 on
// that axis, and a negative one stays as read (a screen left of or above the primary one has
// negative coordinates). On the screen it is mostly on, the window does not lie under a panel's
// strip: it is moved into the work area on each side where it stands within the screen but
// outside the work area. A window on no screen at all is brought into the primary one's work
// area.
QPoint PlaceOnScreens(QPoint stored, QSize window, const std::vector<ScreenArea>& screens);

// Whether a check that samples second current reaches the fixed second alarm: at that very
// second, or when it passed over it since the previous check (the second previous sampled, given
// when that check was at most MaxLateSeconds ago). A second already checked is not due again.
bool FixedTimeDue(int alarm, int current, std::optional<int> previous);

// The program's one form: the owner of every component and the settings window.
class TDorrikForm : public QWidget, public platform::Component, public Ui::DorrikForm {
    Q_OBJECT
public:
    static constexpr int WaveSlots = 4;
    static constexpr int IconSize = 32;
    // The window icon's sizes, the usual one first.
    static constexpr int WindowIconSides[] = {IconSize, 16, 24, 48, 64};

    // Creates the components, applies their stored properties, finishes their loading and runs
    // FormCreate; an error it raises is reported and the form runs on.
    TDorrikForm();
    ~TDorrikForm() override;

    // The non-visual components; the visual ones come from the stored layout.
    TTaskBar* TaskBar;
    platform::TPopupMenu* RMenu;
    TIniGT* IniGT;
    platform::TOpenDialog* OpenDlg;
    platform::TMenuItem* ExitSel;
    platform::TMenuItem* TimeSel;
    platform::TMenuItem* ConfigSel;
    platform::TMenuItem* HideSArmSel;
    platform::TMenuItem* AlermMenuSel;
    platform::TMenuItem* Sep1;
    platform::TMenuItem* Sep2;
    platform::TMenuItem* Sep3;
    platform::TMenuItem* TimerSel;
    platform::TMenuItem* AlermSel;
    platform::TMenuItem* Time2Sel;
    TDropDst* DropDst;
    platform::TOpenDialog* ExecOpenDlg;
    platform::TColorDialog* ArmColorDlg;
    platform::TMenuItem* Time1Sel;
    platform::TMenuItem* ExternalSel;
    platform::TMenuItem* RunExecSel;

    // The wave file of slots 1 to 4 (index 0 to 3), empty when none is chosen.
    std::array<QString, WaveSlots> WaveFiles;
    QString& WaveFile(intptr_t slot) { return WaveFiles.at(static_cast<std::size_t>(slot - 1)); }
    // When the countdown timer was armed, on the steady clock (ElapsedMSecs); none while it is
    // not.
    std::optional<int64_t> TimerStart;
    // Whether the desktop has a notification area: decided by FormCreate, and again whenever the
    // desktop tells of a change (DesktopChanged).
    bool IsExplorer = false;
    // Whether the form shows at start (minimized when its state says so).
    bool ShowMainForm = true;
    // Runs once the form has closed for good: the program ends.
    std::function<void()> OnTerminate;

    int Left() const { return x(); }
    void SetLeft(int value) { move(value, y()); }
    int Top() const { return y(); }
    void SetTop(int value) { move(x(), value); }
    // Left and Top are the frame's corner, as saved; placed before the window is first shown, the
    // frame is put there too, not the area inside it.
    void MoveFrameTo(QPoint corner);
    // The settings window's own icon, the stand-in in the notification area until the first tick.
    platform::TIcon& Icon() { return FIcon; }

    // What the message loop does with the form at start: show it, minimized or not, or nothing.
    void ShowAtStart();
    // The desktop's notification area came or went: the icon or the minimized window stands for
    // the program from now on. A settings window the user has open stays open.
    void DesktopChanged();

    void FormCreate(platform::Component* Sender);
    // Writes every setting in one save of the file: all of them reach it or none does.
    void FormClose(platform::Component* Sender, TCloseAction& Action);
    // Saves as FormClose does where no one may be asked to look at a box (the end of the
    // desktop session, a signal): a failure goes to the error output.
    void SaveQuietly();
    // The program is ending without the user's exit command: saved quietly, once; the form then
    // closes without saving again.
    void EndQuietly();
    void CloseBtnClick(platform::Component* Sender);
    void ExitSelClick(platform::Component* Sender);
    void ConfigSelClick(platform::Component* Sender);
    void TimeSelClick(platform::Component* Sender);
    void HideSArmSelClick(platform::Component* Sender);
    // The four alarm menu items: each toggles the check box its Tag names.
    void PopupWaveClick(platform::Component* Sender);
    void RunExecSelClick(platform::Component* Sender);
    void ExecBtnClick(platform::Component* Sender);
    void ArmColorBtnClick(platform::Component* Sender);
    // The four select buttons: each chooses the wave file of the slot its Tag names.
    void WaveSelBtnClick(platform::Component* Sender);
    void ExecEditEllipsisClick(platform::Component* Sender);
    // The about page's address fields hold the only copy of the author's mail and web address.
    void AboutMailDblClick(platform::Component* Sender);
    void AboutURLDblClick(platform::Component* Sender);
    void ClockClockTime(platform::Component* Sender, uint16_t Hour, uint16_t Min, uint16_t Sec);
    // The chimes, the alarm, the timer and the date's launch, for the time this tick read.
    void CheckTime(platform::TDateTime now);
    // What the tick checks for: the date's launch, the countdown, the fixed time and the chimes.
    TickEvents TimeEvents;
    // The seconds after this tick, to the minute's end, that would only move the second hand of
    // the icon in the tray: their faces, shown without the event loop. None while the window is
    // open, short of the fixed time, and only while the countdown has not run out.
    platform::QuietPlan PlanQuietSeconds();
    void WavePlayBtnClick(platform::Component* Sender);
    void TimerChkClick(platform::Component* Sender);
    void Time1ChkClick(platform::Component* Sender);
    void Time2ChkClick(platform::Component* Sender);
    void AlermChkClick(platform::Component* Sender);
    // A file dropped on the hooked window becomes the launch program.
    void DropDstFileDrop(platform::Component* Sender, const QStringList& Files, int X, int Y);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    template <class T> T* Create(const char* name);
    void CreateComponents();
    void ApplyStoredProperties();
    void ApplyLayoutProperties();
    // Fonts at the pixel sizes the layout was made for, and the captions placed for them.
    void ApplyLayoutFonts();
    void BuildMenu();
    void BindHandlers();
    void FinishLoading();

    void WriteSettings();
    void DetectShell();
    // Minimized-window mode: the form, minimized with a taskbar entry, stands for the program.
    void StandAsMinimizedWindow();
    void ReadSettings();
    void ShowWaveSlot(int slot);
    // The box the fixed time and the countdown open.
    void ShowTimeBox();
    void DefineTimeEvents();
    // The moment the tick at now checks, with what the check before it saw.
    CheckMoment MomentAt(platform::TDateTime now) const;
    // The icon's faces at the sizes the area shows it at, or else the window icon's, with the
    // second hand at second sec of the clock's minute.
    std::vector<QImage> DrawFaces(uint16_t sec);
    std::vector<QImage> DrawFaces(const std::vector<QSize>& sizes, uint16_t sec);
    // A tick's faces and its time at, in the icon, its tip and the window.
    void ShowTick(std::vector<QImage> faces, platform::TDateTime at);
    // In minimized-window mode the form stands for the program, the clock face and the time,
    // while minimized or open but not in use; in use, it is the settings window.
    void ShowWindowRole();

    QString TimerCaption(const QString& minutes) const;
    QString AlermCaption() const;

    // A face as last made for a size, from the clock's picture of that moment: while that picture
    // is the same (the second hand hidden, within the minute) the face is the same, not made anew.
    struct KeptFace {
        QSize Size;
        qint64 Drawn = 0; // the clock's picture, by its cache key
        QRgb SeeThrough = 0;
        QImage Face;
    };
    std::vector<KeptFace> FKeptFaces;

    platform::TIcon FIcon;
    // The window's icon, whose picture follows the role the window plays.
    platform::LiveIcon FWindowIcon;
    QString FCaption;
    // Set once the settings have had their last save and the program is on its way out.
    bool FEnding = false;
    // The second the previous check sampled and when (by Now) it ran.
    std::optional<int> FLastSecond;
    platform::TDateTime FLastCheck = 0;
};
