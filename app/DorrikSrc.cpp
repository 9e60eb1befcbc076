#include "app/DorrikSrc.h"

#include "app/ExtUnits.h"
#include "platform/application/Application.h"
#include "platform/graphics/Graphics.h"
#include "platform/launch/DateTimeSettings.h"
#include "platform/launch/ShellExecute.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "platform/sound/Sound.h"
#include "platform/tray/DesktopShell.h"
#include "platform/windows/MessageBox.h"
#include "platform/windows/WindowServices.h"
#include "resources/Resources.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace platform;

namespace {

constexpr int SecondsPerDay = 24 * 60 * 60;

const QString Config = QStringLiteral("Config");
const QString Wave = QStringLiteral("Wave");
const QString System = QStringLiteral("System");

// A malformed value is reported as the settings store words it and nothing comes back, so the
// caller uses the key's default and one bad key loses none of the others.
template <class Error = EConvertError, class Read>
auto ReadReported(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const Error& error) {
        Application().HandleException(error);
        return std::nullopt;
    }
}

// The stored fixed time, which must be a time of day: a value outside one day would show one
// time and ring at another.
TDateTime TimeOfDay(TDateTime value) {
    if (!(value >= 0 && value < 1))
        throw EConvertError(TDorrikForm::tr("'%1' は時刻ではありません").arg(FloatToStr(value)));
    return value;
}

// The layout names the fonts it was designed with; these installed fonts are of the same kind,
// proportional and fixed-pitch.
void UseJapaneseFontsForStoredNames() {
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    QFont::insertSubstitutions(
        QStringLiteral("ＭＳ ゴシック"),
        {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")});
}

// The layout keeps its font sizes in points, the only unit the designer stores; the window was
// designed at 96 dots per inch, where they are whole pixels (9 points are 12 pixels). Set in
// pixels, the captions keep the size the layout was made for on every screen.
void UseDesignedPixelSizes(QWidget& window) {
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        if (widget != &window && !widget->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = widget->font();
        if (font.pointSizeF() <= 0)
            continue;
        font.setPixelSize(qRound(font.pointSizeF() * 96 / 72));
        widget->setFont(font);
    }
}

// The picture in the middle of a see-through one of the given size, pixel for pixel: rows copied,
// as a painter costs more than the rest of the face.
QImage CentredIn(const QImage& picture, QSize size) {
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage centred(size, QImage::Format_ARGB32);
    centred.fill(Qt::transparent);
    const int left = (size.width() - source.width()) / 2;
    const int top = (size.height() - source.height()) / 2;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(centred.scanLine(top + y) + std::size_t(left) * 4, source.constScanLine(y),
                    std::size_t(source.width()) * 4);
    return centred;
}

} // namespace

bool IsExplorerShell(const QString& shell) {
    const QString upper = AnsiUpperCase(shell);
    const qsizetype delimiter = std::max(upper.lastIndexOf(u'\\'), upper.lastIndexOf(u':'));
    return upper.mid(delimiter + 1) == QStringLiteral("EXPLORER.EXE");
}

int SecondOfDay(TDateTime time) {
    const TimeParts parts = DecodeTime(time);
    return (parts.Hour * 60 + parts.Min) * 60 + parts.Sec;
}

QPoint PlaceOnScreens(QPoint stored, QSize window, const std::vector<ScreenArea>& screens) {
    if (screens.empty())
        return stored;
    const QRect primary = screens.front().Geometry;
    QRect frame(stored, window);
    if (frame.left() > primary.width())
        frame.moveLeft(0);
    if (frame.top() > primary.height())
        frame.moveTop(0);
    const ScreenArea* home = nullptr;
    qint64 most = 0;
    for (const ScreenArea& screen : screens) {
        const QRect shared = screen.Geometry.intersected(frame);
        const qint64 area = qint64(shared.width()) * shared.height();
        if (area > most) {
            most = area;
            home = &screen;
        }
    }
    if (!home) {
        const QRect work = screens.front().WorkArea;
        return {std::clamp(frame.left(), work.left(),
                           std::max(work.left(), work.right() - frame.width() + 1)),
                std::clamp(frame.top(), work.top(),
                           std::max(work.top(), work.bottom() - frame.height() + 1))};
    }
    // Along one axis: the near edge out of a strip at the screen's start, the far edge out of one
    // at its end, never past the work area's start; an edge off the screen stays where it is.
    const auto intoWork = [](int start, int end, int screenStart, int screenEnd, int workStart,
                             int workEnd) {
        if (start >= screenStart && start < workStart)
            return workStart;
        if (end <= screenEnd && end > workEnd)
            return std::max(workStart, start - (end - workEnd));
        return start;
    };
    const QRect& screen = home->Geometry;
    const QRect& work = home->WorkArea;
    return {intoWork(frame.left(), frame.right(), screen.left(), screen.right(), work.left(),
                     work.right()),
            intoWork(frame.top(), frame.bottom(), screen.top(), screen.bottom(), work.top(),
                     work.bottom())};
}

bool FixedTimeDue(int alarm, int current, std::optional<int> previous) {
    if (previous == current)
        return false; // that second has had its check
    if (alarm == current)
        return true;
    if (!previous)
        return false;
    // Seconds forward from the previous check, across midnight too.
    const auto since = [&](int second) {
        return (second - *previous + SecondsPerDay) % SecondsPerDay;
    };
    const int step = since(current);
    return step <= MaxLateSeconds && since(alarm) > 0 && since(alarm) <= step;
}

TDorrikForm::TDorrikForm() : QWidget(nullptr), Component(nullptr) {
    CreateComponents();
    ApplyStoredProperties();
    FinishLoading();
    // As stored the drop target hooks no window; a program dropped on the launch page's
    // program field should land there.
    DropDst->SetControl(ExecEdit);
    try {
        FormCreate(this);
    } catch (const std::exception& error) {
        Application().HandleException(error);
    }
}

TDorrikForm::~TDorrikForm() {
    // The components go while the form is whole; their handlers reach into it.
    while (!Components().empty())
        delete Components().back();
}

template <class T> T* TDorrikForm::Create(const char* name) {
    T* component = new T(this);
    component->SetName(QString::fromLatin1(name));
    return component;
}

void TDorrikForm::CreateComponents() {
    TaskBar = Create<TTaskBar>("TaskBar");
    RMenu = Create<TPopupMenu>("RMenu");
    IniGT = Create<TIniGT>("IniGT");
    OpenDlg = Create<TOpenDialog>("OpenDlg");
    ExitSel = Create<TMenuItem>("ExitSel");
    TimeSel = Create<TMenuItem>("TimeSel");
    ConfigSel = Create<TMenuItem>("ConfigSel");
    HideSArmSel = Create<TMenuItem>("HideSArmSel");
    AlermMenuSel = Create<TMenuItem>("AlermMenuSel");
    Sep1 = Create<TMenuItem>("Sep1");
    Sep2 = Create<TMenuItem>("Sep2");
    Sep3 = Create<TMenuItem>("Sep3");
    TimerSel = Create<TMenuItem>("TimerSel");
    AlermSel = Create<TMenuItem>("AlermSel");
    Time2Sel = Create<TMenuItem>("Time2Sel");
    // As stored it hooks no window (Target htControl, no Control) until the form is loaded.
    DropDst = Create<TDropDst>("DropDst");
    ExecOpenDlg = Create<TOpenDialog>("ExecOpenDlg");
    ArmColorDlg = Create<TColorDialog>("ArmColorDlg");
    Time1Sel = Create<TMenuItem>("Time1Sel");
    ExternalSel = Create<TMenuItem>("ExternalSel");
    RunExecSel = Create<TMenuItem>("RunExecSel");
    InitResources();
    UseJapaneseFontsForStoredNames();
    const LoadingFormScope loading(this);
    setupUi(this);
}

void TDorrikForm::ApplyStoredProperties() {
    SetLoading(true);
    ApplyLayoutProperties();
    ApplyLayoutFonts();

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    move(398, 560);
    setProperty("Color", clBtnFace);
    FCaption = windowTitle();
    // Set here rather than by the layout, which would have Qt guess the suffixless picture's
    // type through its MIME database and every image plugin.
    setWindowIcon(QIcon(QPixmap::fromImage(PictureResource(QStringLiteral(":/icons/FORMICON")))));
    FIcon.SetImage(windowIcon().pixmap(16, 16).toImage());

    Clock->SetMargin(0);
    Clock->SetNumbering(false);
    Clock->SetInnerNumber(false);
    Clock->SetArmColor(clWhite);
    Clock->SetDotColor(clBtnFace);
    Clock->SetLongArmWidth(1);
    Clock->SetShortArmWidth(3);
    Clock->SetBackArrange(cbaCenter);

    AlermEdit->SetAutoAdvance(true);
    AlermEdit->SetAutoUpDate(true);

    const QImage play = BitmapResource(QStringLiteral("PLAY"));
    for (TBitBtn* button : {PlayBtn1, PlayBtn2, PlayBtn3, PlayBtn4})
        button->SetGlyph(play);

    TaskBar->SetEnableTaskBar(false);
    TaskBar->SetEnableTaskTray(true);
    TaskBar->SetPopupMenuRight(RMenu);
    IniGT->SetDefaultDir(ddApplication);
    IniGT->SetFence(fnVer11Mode);
    OpenDlg->SetFilter(tr("ｳｪｰﾌﾞﾌｧｲﾙ(*.wav)|*.wav|全てのﾌｧｲﾙ(*.*)|*.*"));
    OpenDlg->SetTitle(tr("ｳｪｰﾌﾞﾌｧｲﾙを選択してください"));
    ExecOpenDlg->SetFilter(tr("実行ﾌｧｲﾙ(*.exe;*.com;*.bat)|*.exe;*.com;*.bat|全てのﾌｧｲﾙ(*.*)|*.*"));
    ExecOpenDlg->SetTitle(tr("実行ﾌｧｲﾙを選択してください"));
    ArmColorDlg->SetCtl3D(true);
    ArmColorDlg->SetColor(clWhite);
    BuildMenu();
    BindHandlers();
    DefineTimeEvents();
}

void TDorrikForm::ApplyLayoutProperties() {
    // The layout names its controls and keeps their tags and colours as extra properties.
    for (Component* component : Components()) {
        auto* control = dynamic_cast<QWidget*>(component);
        if (!control)
            continue;
        component->SetName(control->objectName());
        if (const QVariant tag = control->property("Tag"); tag.isValid())
            component->SetTag(tag.toInt());
        if (const QVariant color = control->property("Color"); color.isValid())
            SetControlColor(*control, static_cast<TColor>(color.toInt()));
    }
}

void TDorrikForm::ApplyLayoutFonts() {
    UseDesignedPixelSizes(*this);
    for (TLabel* label : findChildren<TLabel*>())
        label->AdjustBounds();
    // The timer's minutes field stands in the gap of its check box's caption.
    TimerChk->ClearGapFor(*TimerEdit);
}

void TDorrikForm::BuildMenu() {
    const std::pair<TMenuItem*, const char*> captions[] = {
        {ConfigSel, QT_TR_NOOP("設定画面(&F)")},
        {Sep3, "-"},
        {HideSArmSel, QT_TR_NOOP("秒針は表示しない(&S)")},
        {AlermMenuSel, QT_TR_NOOP("ｱﾗｰﾑ(&A)")},
        {Time1Sel, QT_TR_NOOP("１時間おき(&1)")},
        {Time2Sel, QT_TR_NOOP("12時間おき(&2)")},
        {AlermSel, QT_TR_NOOP("定時(&L)  :")},
        {TimerSel, QT_TR_NOOP("ﾀｲﾏｰ(&T) :")},
        {ExternalSel, QT_TR_NOOP("拡張(&E)")},
        {RunExecSel, QT_TR_NOOP("日付変更時ﾌﾟﾛｸﾞﾗﾑを実行(&R)")},
        {Sep2, "-"},
        {TimeSel, QT_TR_NOOP("時刻の設定(&T)")},
        {Sep1, "-"},
        {ExitSel, QT_TR_NOOP("終了(&X)")}};
    for (const auto& [item, caption] : captions)
        item->SetCaption(tr(caption));
    Time2Sel->SetTag(1);
    AlermSel->SetTag(2);
    TimerSel->SetTag(3);
    TimeSel->SetDefault(true);
    for (TMenuItem* item : {HideSArmSel, Time1Sel, Time2Sel, AlermSel, TimerSel})
        item->SetChecked(false);
    for (TMenuItem* item : {Time1Sel, Time2Sel, AlermSel, TimerSel})
        AlermMenuSel->Add(item);
    ExternalSel->Add(RunExecSel);
    for (TMenuItem* item :
         {ConfigSel, Sep3, HideSArmSel, AlermMenuSel, ExternalSel, Sep2, TimeSel, Sep1, ExitSel})
        RMenu->Menu().addAction(&item->Action());
    // The settings window's context menu is the same menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QPoint global = mapToGlobal(at);
        RMenu->Popup(global.x(), global.y());
    });
}

void TDorrikForm::BindHandlers() {
    Clock->SetOnClockTime([this](Component* sender, uint16_t hour, uint16_t min, uint16_t sec) {
        ClockClockTime(sender, hour, min, sec);
    });
    CloseBtn->OnClick = [this](Component* sender) { CloseBtnClick(sender); };
    ExitSel->OnClick = [this](Component* sender) { ExitSelClick(sender); };
    for (TBitBtn* button : {PlayBtn1, PlayBtn2, PlayBtn3, PlayBtn4})
        button->OnClick = [this](Component* sender) { WavePlayBtnClick(sender); };
    TimerChk->OnClick = [this](Component* sender) { TimerChkClick(sender); };
    Time1Chk->OnClick = [this](Component* sender) { Time1ChkClick(sender); };
    Time2Chk->OnClick = [this](Component* sender) { Time2ChkClick(sender); };
    AlermChk->OnClick = [this](Component* sender) { AlermChkClick(sender); };
    ConfigSel->OnClick = [this](Component* sender) { ConfigSelClick(sender); };
    TimeSel->OnClick = [this](Component* sender) { TimeSelClick(sender); };
    HideSArmSel->OnClick = [this](Component* sender) { HideSArmSelClick(sender); };
    for (TMenuItem* item : {Time1Sel, Time2Sel, AlermSel, TimerSel})
        item->OnClick = [this](Component* sender) { PopupWaveClick(sender); };
    RunExecSel->OnClick = [this](Component* sender) { RunExecSelClick(sender); };
    ExecBtn->OnClick = [this](Component* sender) { ExecBtnClick(sender); };
    ArmColorBtn->OnClick = [this](Component* sender) { ArmColorBtnClick(sender); };
    for (TButton* button : {WaveSelBtn1, WaveSelBtn2, WaveSelBtn3, WaveSelBtn4})
        button->OnClick = [this](Component* sender) { WaveSelBtnClick(sender); };
    ExecEdit->OnEllipsisClick = [this](Component* sender) { ExecEditEllipsisClick(sender); };
    AboutMail->OnDblClick = [this](Component* sender) { AboutMailDblClick(sender); };
    AboutURL->OnDblClick = [this](Component* sender) { AboutURLDblClick(sender); };
    DropDst->OnFileDrop = [this](Component* sender, const QStringList& files, int x, int y) {
        DropDstFileDrop(sender, files, x, y);
    };
}

void TDorrikForm::DropDstFileDrop(Component*, const QStringList& Files, int, int) {
    ExecEdit->setText(Files.at(0));
}

void TDorrikForm::FinishLoading() {
    const std::vector<Component*> components = Components();
    for (Component* component : components)
        component->Loaded();
    Loaded();
}

void TDorrikForm::ShowAtStart() {
    if (!ShowMainForm)
        return;
    if (windowState() & Qt::WindowMinimized)
        showMinimized();
    else
        show();
}

void TDorrikForm::FormCreate(Component*) {
    TaskBar->SetIcon(&Icon());
    AboutImage->SetPictureIcon(Application().Icon());
    DetectShell();
    ReadSettings();
    Clock->SetArmColor(ArmSample->BrushColor());
    Clock->SetShowSecondArm(!HideSArmSel->Checked());
    std::vector<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const ScreenArea area{screen->geometry(), screen->availableGeometry()};
        if (screen == QGuiApplication::primaryScreen())
            screens.insert(screens.begin(), area);
        else
            screens.push_back(area);
    }
    MoveFrameTo(PlaceOnScreens(QPoint(Left(), Top()), size(), screens));
    AlermEdit->DisplayTime();
    if (FileExists(ExecEdit->text()))
        ExecuteProgram(ExecEdit->text(), ExecOptEdit->text());
    TimerSel->SetCaption(TimerCaption(NormalizeIntText(TimerEdit->text())));
    AlermSel->SetCaption(AlermCaption());
    TimerStart.reset();
    Clock->SetTag(HourOfTime(Clock->Time()));
    ShowMainForm = !IsExplorer;
    if (!IsExplorer)
        StandAsMinimizedWindow();
}

void TDorrikForm::MoveFrameTo(QPoint corner) {
    // Before the window is first shown X11 does not know its frame, and Qt would put the area
    // inside the frame at the corner; the frame is placed there by asking for it as such.
    move(corner);
    create();
    windowHandle()->setFramePosition(corner);
}

void TDorrikForm::DetectShell() {
    IsExplorer = IsExplorerShell(DesktopShellName());
}

void TDorrikForm::StandAsMinimizedWindow() {
    // Taskbars list only normal windows with a taskbar entry: so the clock can be reached on
    // exactly the desktops this mode is for.
    TaskBar->SetEnableTaskBar(true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowState(windowState() | Qt::WindowMinimized);
}

void TDorrikForm::DesktopChanged() {
    const bool wasExplorer = IsExplorer;
    DetectShell();
    if (IsExplorer == wasExplorer)
        return;
    if (IsExplorer) {
        // Put away first: taking a shown window off the taskbar makes it anew and shows it again,
        // where a window manager may not minimize it. The minimized state stays until the window
        // is opened again: X11 maps a window whose minimized state is cleared, hidden or not, and
        // a window mapped behind the widget's back stands on the desktop unpainted.
        if (isMinimized())
            hide();
        TaskBar->SetEnableTaskBar(false);
    } else if (!isVisible()) {
        StandAsMinimizedWindow();
        showMinimized();
    } else {
        TaskBar->SetEnableTaskBar(true);
    }
}

void TDorrikForm::ReadSettings() {
    // A file that is there but cannot be read is said so now, not first when the exit's save
    // refuses to replace it; the settings then start from their defaults.
    ReadReported<EIniFileException>([this] {
        IniGT->Load();
        return true;
    });
    ArmSample->SetBrushColor(ReadReported([this] {
                                 return IniGT->ReadColor(Config, QStringLiteral("ArmColor"),
                                                         clWhite);
                             }).value_or(clWhite));
    HideSArmSel->SetChecked(IniGT->ReadBool(Config, QStringLiteral("HideSArmSel"), false));
    Time1Chk->SetChecked(IniGT->ReadBool(Wave, QStringLiteral("Time1Chk"), false));
    Time2Chk->SetChecked(IniGT->ReadBool(Wave, QStringLiteral("Time2Chk"), false));
    AlermChk->SetChecked(IniGT->ReadBool(Wave, QStringLiteral("AlermChk"), false));
    const std::optional<TDateTime> alarm = ReadReported(
        [this] { return TimeOfDay(IniGT->ReadDateTime(Wave, QStringLiteral("Alerm"), 0)); });
    AlermEdit->TimeValue = alarm.value_or(0);
    // Armed with a time the user never chose, the alarm would ring at midnight.
    if (!alarm)
        AlermChk->SetChecked(false);
    TimerEdit->setText(IntToStr(IniGT->ReadInteger(Wave, QStringLiteral("Timer"), 0)));
    ExecEdit->setText(IniGT->ReadString(System, QStringLiteral("Execute"), QString()));
    ExecOptEdit->setText(
        IniGT->ReadString(System, QStringLiteral("Option"), QStringLiteral("-OnlyDraw")));
    SetLeft(IniGT->ReadInteger(Config, QStringLiteral("Left"), 0));
    SetTop(IniGT->ReadInteger(Config, QStringLiteral("Top"), 0));
    Time1Sel->SetChecked(Time1Chk->Checked());
    Time2Sel->SetChecked(Time2Chk->Checked());
    AlermSel->SetChecked(AlermChk->Checked());
    for (int slot = 1; slot <= WaveSlots; ++slot) {
        WaveFile(slot) =
            IniGT->ReadString(Wave, QStringLiteral("WaveSelBtn") + IntToStr(slot), QString());
        ShowWaveSlot(slot);
    }
}

void TDorrikForm::ShowWaveSlot(int slot) {
    if (WaveFile(slot).isEmpty())
        return;
    const QString number = IntToStr(slot);
    if (auto* select = dynamic_cast<QWidget*>(
            FindComponentByName(QStringLiteral("WaveSelBtn") + number, this)))
        select->setToolTip(WaveFile(slot));
    if (auto* play =
            dynamic_cast<QWidget*>(FindComponentByName(QStringLiteral("PlayBtn") + number, this)))
        play->setEnabled(true);
}

void TDorrikForm::FormClose(Component*, TCloseAction&) {
    IniGT->Update([this] { WriteSettings(); });
}

void TDorrikForm::WriteSettings() {
    IniGT->WriteString(System, QStringLiteral("Execute"), ExecEdit->text());
    IniGT->WriteString(System, QStringLiteral("Option"), ExecOptEdit->text());
    // Where the desktop places windows without telling where, the window's position is not the
    // one the user sees: the stored one stays.
    if (WindowPositionsKnown()) {
        IniGT->WriteInteger(Config, QStringLiteral("Left"), Left());
        IniGT->WriteInteger(Config, QStringLiteral("Top"), Top());
    }
    IniGT->WriteColor(Config, QStringLiteral("ArmColor"), ArmColorDlg->Color());
    IniGT->WriteBool(Config, QStringLiteral("Hide2ndArm"), Clock->ShowSecondArm());
    IniGT->WriteBool(Config, QStringLiteral("HideSArmSel"), HideSArmSel->Checked());
    IniGT->WriteColor(Config, QStringLiteral("ArmColor"), ArmSample->BrushColor());
    IniGT->WriteBool(Wave, QStringLiteral("Time1Chk"), Time1Chk->Checked());
    IniGT->WriteBool(Wave, QStringLiteral("Time2Chk"), Time2Chk->Checked());
    IniGT->WriteBool(Wave, QStringLiteral("AlermChk"), AlermChk->Checked());
    IniGT->WriteDateTime(Wave, QStringLiteral("Alerm"), AlermEdit->TimeValue);
    IniGT->WriteInteger(Wave, QStringLiteral("Timer"), StrToIntDef(TimerEdit->text(), 0));
    for (int slot = 1; slot <= WaveSlots; ++slot)
        IniGT->WriteString(Wave, QStringLiteral("WaveSelBtn") + IntToStr(slot), WaveFile(slot));
}

void TDorrikForm::CloseBtnClick(Component*) {
    AlermEdit->CommitText();
    TimerEdit->setText(NormalizeIntText(TimerEdit->text()));
    TimerSel->SetCaption(TimerCaption(NormalizeIntText(TimerEdit->text())));
    AlermSel->SetCaption(AlermCaption());
    TCloseAction action = caNone;
    try {
        FormClose(this, action);
    } catch (const std::exception& error) {
        // The window is put away all the same, as the user asked.
        Application().HandleException(error);
    }
    TaskBar->SetEnableTaskBar(!IsExplorer);
    if (IsExplorer)
        hide();
    else
        setWindowState(windowState() | Qt::WindowMinimized);
}

void TDorrikForm::ExitSelClick(Component*) {
    close();
}

void TDorrikForm::ConfigSelClick(Component*) {
    // Opened from the menu, the settings window comes up whole, not minimized.
    if (!isVisible())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TDorrikForm::TimeSelClick(Component*) {
    if (const std::optional<DesktopTool> tool = DateTimeSettingsTool())
        ShellExecute(QStringLiteral("Open"), tool->Program, tool->Parameters, std::nullopt,
                     SW_SHOW);
}

void TDorrikForm::HideSArmSelClick(Component*) {
    HideSArmSel->SetChecked(!HideSArmSel->Checked());
    Clock->SetShowSecondArm(!HideSArmSel->Checked());
}

void TDorrikForm::PopupWaveClick(Component* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    item->SetChecked(!item->Checked());
    const std::array<TCheckBox*, 4> boxes = {Time1Chk, Time2Chk, AlermChk, TimerChk};
    const intptr_t tag = item->Tag();
    if (tag >= 0 && tag < static_cast<intptr_t>(boxes.size()))
        boxes.at(static_cast<std::size_t>(tag))->SetChecked(item->Checked());
}

void TDorrikForm::RunExecSelClick(Component*) {
    ExecuteProgram(ExecEdit->text(), ExecOptEdit->text());
}

void TDorrikForm::ExecBtnClick(Component*) {
    ExecuteProgram(ExecEdit->text(), ExecOptEdit->text());
}

void TDorrikForm::ArmColorBtnClick(Component*) {
    ArmColorDlg->SetColor(ArmSample->BrushColor());
    if (!ArmColorDlg->Execute())
        return;
    ArmSample->SetBrushColor(ArmColorDlg->Color());
    Clock->SetArmColor(ArmColorDlg->Color());
}

void TDorrikForm::WaveSelBtnClick(Component* Sender) {
    const intptr_t slot = Sender->Tag();
    OpenDlg->SetFileName(WaveFile(slot));
    OpenDlg->SetInitialDir(ExtractFileDir(OpenDlg->FileName()));
    if (!OpenDlg->Execute())
        return;
    WaveFile(slot) = OpenDlg->FileName();
    ShowWaveSlot(static_cast<int>(slot));
}

void TDorrikForm::ExecEditEllipsisClick(Component*) {
    if (ExecOpenDlg->Execute())
        ExecEdit->setText(ExecOpenDlg->FileName());
}

void TDorrikForm::AboutMailDblClick(Component*) {
    ShellOpen(QStringLiteral("mailto:") + AboutMail->text());
}

void TDorrikForm::AboutURLDblClick(Component*) {
    ShellOpen(AboutURL->text());
}

void TDorrikForm::closeEvent(QCloseEvent* event) {
    event->accept();
    if (FEnding)
        return; // saved already by the way the program is ending
    FEnding = true;
    TCloseAction action = caFree;
    try {
        FormClose(this, action);
    } catch (const std::exception& error) {
        // The user is told why the settings were not saved, and the program ends as asked.
        Application().HandleException(error);
    }
    if (OnTerminate)
        OnTerminate();
}

void TDorrikForm::SaveQuietly() {
    TCloseAction action = caNone;
    try {
        FormClose(this, action);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

void TDorrikForm::EndQuietly() {
    if (FEnding)
        return;
    FEnding = true;
    SaveQuietly();
}

void TDorrikForm::ClockClockTime(Component*, uint16_t, uint16_t, uint16_t) {
    // The moment the clock read for this tick: the face, the tip and the alarm's check agree.
    const TDateTime now = Clock->ReadAt();
    ShowTick(DrawFaces(Clock->Sec()), now);
    CheckTime(now);
    if (IsExplorer && !isVisible())
        Clock->ClockTimer().PassQuietly([this] { return PlanQuietSeconds(); });
}

std::vector<QImage> TDorrikForm::DrawFaces(uint16_t sec) {
    // Drawn at each size the notification area shows it at, so no one resamples the face;
    // without an area it stands as the window's icon, at the sizes taskbars show.
    std::vector<QSize> sizes = TaskBar->ShownIconSizes();
    if (sizes.empty())
        for (const int side : WindowIconSides)
            sizes.emplace_back(side, side);
    return DrawFaces(sizes, sec);
}

std::vector<QImage> TDorrikForm::DrawFaces(const std::vector<QSize>& sizes, uint16_t sec) {
    std::vector<QImage> faces;
    for (const QSize size : sizes) {
        // A clock face stays round: in a slot that is not square, the largest square that fits,
        // centred.
        const int side = std::min(size.width(), size.height());
        TBitmap picture;
        picture.SetHeight(side);
        picture.SetWidth(side);
        Clock->DrawClockAt(picture, sec);
        const QColor seeThrough = ToQColor(clBtnFace);
        auto kept = std::find_if(FKeptFaces.begin(), FKeptFaces.end(),
                                 [size](const KeptFace& face) { return face.Size == size; });
        if (kept == FKeptFaces.end())
            kept = FKeptFaces.insert(FKeptFaces.end(), KeptFace{size, 0, 0, QImage()});
        if (kept->Drawn != picture.Image().cacheKey() || kept->SeeThrough != seeThrough.rgb()) {
            const QImage face = TransparentWhere(picture.Image(), seeThrough);
            *kept = {size, picture.Image().cacheKey(), seeThrough.rgb(),
                     face.size() == size ? face : CentredIn(face, size)};
        }
        faces.push_back(kept->Face);
    }
    return faces;
}

void TDorrikForm::ShowTick(std::vector<QImage> faces, TDateTime at) {
    TIcon icon;
    icon.SetImages(std::move(faces));
    TaskBar->SetIcon(&icon);
    TaskBar->SetTips(FormatDateTime(QStringLiteral("yyyy/mm/dd(aaa) hh:nn:ss"), at));
    Application().Icon().Assign(&icon);
    const TimeParts parts = DecodeTime(at);
    Application().SetTitle(TimeToStr(EncodeTime(parts.Hour, parts.Min, parts.Sec, 0)));
    ShowWindowRole();
}

QuietPlan TDorrikForm::PlanQuietSeconds() {
    QuietPlan plan;
    const std::vector<QSize> sizes = TaskBar->ShownIconSizes();
    // Planned within the second the tick read, whose place on the program's clock is then
    // known without turning local time back, which is ambiguous where summer time ends.
    const QDateTime planned = CurrentDateTime();
    const TimeParts plannedParts = DecodeTime(DateTimeFromQt(planned));
    const bool sameSecond = plannedParts.Hour == Clock->Hour() &&
                            plannedParts.Min == Clock->Min() && plannedParts.Sec == Clock->Sec();
    // Asked first with the pictures shown now, so a tray that takes none costs no drawing.
    if (!IsExplorer || isVisible() || !Clock->AutoUpdate() || !sameSecond || sizes.empty() ||
        !TaskBar->PreparedIcon(TaskBar->Icon()->Images()))
        return plan;
    // A second that may hold an event is ticked on the event loop; the faces drawn ahead keep the
    // minute's hands, so the plan ends with the minute.
    const int current = SecondOfDay(Clock->Time());
    const int count = TimeEvents.QuietSecondsAfter(current, 59 - Clock->Sec());
    std::vector<QImage> showing = TaskBar->Icon()->Images();
    for (int i = 1; i <= count; ++i) {
        std::vector<QImage> faces = DrawFaces(sizes, uint16_t(Clock->Sec() + i));
        // A second whose faces are those shown already (the second hand hidden) puts nothing.
        if (faces == showing) {
            plan.Shows.emplace_back();
            continue;
        }
        std::function<void()> show = TaskBar->PreparedIcon(faces);
        if (!show)
            return {};
        plan.Shows.push_back(std::move(show));
        showing = std::move(faces);
    }
    if (plan.Shows.empty())
        return plan;
    const TDateTime read = Clock->ReadAt();
    plan.FirstSecond = planned.toMSecsSinceEpoch() / 1000 + 1;
    plan.ElapsedLimit = TimeEvents.SteadyLimit();
    plan.Ended = [this, read, current](int shown) {
        if (shown == 0)
            return;
        // The last second shown is where the clock stands: for the icon Qt paints from, the
        // window, the tip, and the fixed-time check's previous second.
        const TDateTime at = read + double(shown) / SecondsPerDay;
        ShowTick(DrawFaces(uint16_t(Clock->Sec() + shown)), at);
        FLastSecond = current + shown;
        FLastCheck = at;
    };
    return plan;
}

void TDorrikForm::ShowWindowRole() {
    // In minimized-window mode the window stands for the program whenever the user is not at work
    // in it: minimized, or left open by a desktop that does not minimize windows (or could not
    // bring one back) and used for something else.
    const bool standsForProgram = isMinimized() || (!IsExplorer && !isActiveWindow());
    setWindowTitle(standsForProgram ? Application().Title() : FCaption);
    const TIcon& icon = standsForProgram ? Application().Icon() : FIcon;
    if (icon.Empty())
        return;
    // The window's one icon takes the new picture; it is set again only when the picture changed.
    const QImage image = icon.Image();
    if (image.cacheKey() == FWindowIcon.Image().cacheKey())
        return;
    FWindowIcon.SetImages(icon.Images());
    setWindowIcon(FWindowIcon.Icon());
}

void TDorrikForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)
        ShowWindowRole();
}

void TDorrikForm::DefineTimeEvents() {
    TimeEvents.Add(
        {.DueAt = [](const CheckMoment& at) { return at.HourChanged() && at.Hour() == 0; },
         .Run = [this] { ExecuteProgram(ExecEdit->text(), ExecOptEdit->text()); }});
    // "N minutes" is time gone by, whatever the wall clock is set to meanwhile.
    TimeEvents.Add({.DueAfter = [this]() -> std::optional<int64_t> {
                        if (!TimerStart || !TimerChk->Checked())
                            return std::nullopt;
                        return *TimerStart + StrToIntDef(TimerEdit->text(), 0) * int64_t(60 * 1000);
                    },
                    .Run =
                        [this] {
                            WavePlayBtnClick(PlayBtn4);
                            TimerChk->SetChecked(false);
                            TimerSel->SetChecked(false);
                            TimerChkClick(TimerChk);
                            ShowTimeBox();
                        },
                    .Alarm = true});
    TimeEvents.Add({.DueAt =
                        [this](const CheckMoment& at) {
                            return AlermChk->Checked() &&
                                   FixedTimeDue(SecondOfDay(AlermEdit->TimeValue), at.Second,
                                                at.PreviousSecond);
                        },
                    .Run =
                        [this] {
                            WavePlayBtnClick(PlayBtn3);
                            ShowTimeBox();
                        },
                    .Alarm = true});
    TimeEvents.Add({.DueAt =
                        [this](const CheckMoment& at) {
                            return at.HourChanged() && Time2Chk->Checked() && at.Hour() % 12 == 0;
                        },
                    .Run = [this] { WavePlayBtnClick(PlayBtn2); },
                    .Alarm = true});
    TimeEvents.Add(
        {.DueAt = [this](const CheckMoment& at) { return at.HourChanged() && Time1Chk->Checked(); },
         .Run = [this] { WavePlayBtnClick(PlayBtn1); },
         .Alarm = true});
}

CheckMoment TDorrikForm::MomentAt(TDateTime now) const {
    const bool recent =
        FLastSecond && now >= FLastCheck && (now - FLastCheck) * SecondsPerDay <= MaxLateSeconds;
    return {.Second = SecondOfDay(Clock->Time()),
            .PreviousHour = int(Clock->Tag()),
            .PreviousSecond = recent ? FLastSecond : std::nullopt,
            .Elapsed = ElapsedMSecs()};
}

void TDorrikForm::CheckTime(TDateTime now) {
    const CheckMoment moment = MomentAt(now);
    Clock->SetTag(HourOfTime(Clock->Time()));
    FLastSecond = moment.Second;
    FLastCheck = now;
    for (const TickEvent* event : TimeEvents.Due(moment))
        event->Run();
}

void TDorrikForm::ShowTimeBox() {
    MessageBoxA(0, tr("時刻です"), QStringLiteral("Dorrik"), MB_OK);
}

void TDorrikForm::WavePlayBtnClick(Component* Sender) {
    const QString& file = WaveFile(Sender->Tag());
    if (!file.isEmpty())
        PlaySoundA(file, 0, SND_ASYNC | SND_NOWAIT);
}

void TDorrikForm::TimerChkClick(Component*) {
    TimerEdit->setText(IntToStr(IntMax(StrToIntDef(TimerEdit->text(), 0), 0)));
    TimerEdit->setEnabled(!TimerChk->Checked());
    TimerSel->SetChecked(TimerChk->Checked());
    TimerStart.reset();
    if (TimerChk->Checked()) {
        SetControlColor(*TimerEdit, clBtnFace);
        TimerStart = ElapsedMSecs();
    } else {
        SetControlColor(*TimerEdit, clWindow);
    }
    TimerSel->SetCaption(TimerCaption(TimerEdit->text()));
}

void TDorrikForm::Time1ChkClick(Component*) {
    Time1Sel->SetChecked(Time1Chk->Checked());
}

void TDorrikForm::Time2ChkClick(Component*) {
    Time2Sel->SetChecked(Time2Chk->Checked());
}

void TDorrikForm::AlermChkClick(Component*) {
    AlermEdit->CommitText();
    AlermEdit->setEnabled(!AlermChk->Checked());
    AlermSel->SetChecked(AlermChk->Checked());
    SetControlColor(*AlermEdit, AlermChk->Checked() ? clBtnFace : clWindow);
    AlermSel->SetCaption(AlermCaption());
}

QString TDorrikForm::TimerCaption(const QString& minutes) const {
    return tr("ﾀｲﾏｰ(&T) : %1 分後").arg(minutes);
}

QString TDorrikForm::AlermCaption() const {
    return tr("定時(&L)  : %1").arg(AlermEdit->text());
}
