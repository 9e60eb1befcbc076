#include "platform/tray/QtNotifyArea.h"

#include "platform/tray/EmbeddedIconPainter.h"
#include "platform/tray/StatusNotifierItem.h"
#include "platform/tray/X11Display.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cstring>
#include <xcb/xcb.h>

namespace platform {

namespace {

// The button-down message of a mouse button; its button-up and double click follow it, 1 and 2
// further on.
std::optional<UINT> ButtonDown(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return WM_LBUTTONDOWN;
    case Qt::RightButton:
        return WM_RBUTTONDOWN;
    case Qt::MiddleButton:
        return WM_MBUTTONDOWN;
    default:
        return std::nullopt;
    }
}

// How often the XEmbed tray's owner is looked at where Qt does not say it changed, and how long a
// tray that has just come is left to settle before the icons go into it: together well within
// two seconds.
constexpr int TrayLookMs = 500;
constexpr int TraySettleMs = 500;

// The window that owns the XEmbed tray selection (_NET_SYSTEM_TRAY_S<screen>) of the display's
// default screen, or 0: no tray, or no X display.
std::uint32_t XEmbedTrayOwner() {
    xcb_connection_t* connection = OwnX11Connection();
    if (!connection)
        return 0;
    static const xcb_atom_t selection = [connection] {
        // The screen is the number after the dot in the display name, 0 without one.
        const QByteArray display = qgetenv("DISPLAY");
        const qsizetype dot = display.lastIndexOf('.');
        const int screen = dot > display.lastIndexOf(':') ? display.mid(dot + 1).toInt() : 0;
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
        const auto reply = OwnedReply(xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }();
    if (selection == XCB_ATOM_NONE)
        return 0;
    const auto reply = OwnedReply(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    return reply ? reply->owner : 0;
}

// The message's offset from the button-down message: 0 down, 1 up, 2 double click.
std::optional<UINT> MouseStepOf(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
        return 0;
    case QEvent::MouseButtonRelease:
        return 1;
    case QEvent::MouseButtonDblClick:
        return 2;
    default:
        return std::nullopt;
    }
}

std::optional<UINT> MouseMessageOf(const QEvent& event) {
    // Only a mouse event may be read as one: the filter sees every event of the icon's window.
    const std::optional<UINT> step = MouseStepOf(event.type());
    if (!step)
        return std::nullopt;
    const auto down = ButtonDown(static_cast<const QMouseEvent&>(event).button());
    if (!down)
        return std::nullopt;
    return *down + *step;
}

// Whether a panel's watcher is on the session bus now.
bool WatcherRegistered() {
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(StatusNotifierItem::WatcherInterface);
}

} // namespace

const std::vector<QSize> QtNotifyArea::ItemSizes = {QSize(32, 32), QSize(16, 16), QSize(22, 22),
                                                    QSize(24, 24), QSize(48, 48), QSize(64, 64)};

QtNotifyArea::Shown::Shown() = default;
QtNotifyArea::Shown::~Shown() = default;
QtNotifyArea::Shown::Shown(Shown&&) noexcept = default;

QtNotifyArea::QtNotifyArea() {
    // Qt decides at its first look, once for the process, whether a QSystemTrayIcon is a
    // StatusNotifierItem (a panel's watcher was there) or an icon in an XEmbed tray. That look is
    // taken now; a watcher seen before or after it counts as seen by Qt, so a QSystemTrayIcon
    // made later can never be a second item beside our own.
    const bool watcherBefore = WatcherRegistered();
    QSystemTrayIcon::isSystemTrayAvailable();
    FWatcherThere = WatcherRegistered();
    FQtMakesItems = watcherBefore || FWatcherThere;
    auto* watcher =
        new QDBusServiceWatcher(StatusNotifierItem::WatcherInterface, QDBusConnection::sessionBus(),
                                QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                FWatcherThere = !owner.isEmpty();
                // A new watcher knows no item yet.
                if (FWatcherThere)
                    for (auto& [key, shown] : FShown)
                        if (shown.Item)
                            shown.Item->Register();
                FollowDesktop();
            });
    if (!FQtMakesItems && OwnX11Connection()) {
        FTrayOwner = XEmbedTrayOwner();
        // Qt's X11 backend watches the tray itself (a new tray's announcement on the root window,
        // the tray window's end) and says when it changed; the owner is looked at then. Without
        // that word it is looked at now and then, an X round trip each time.
        QObject* backend =
            dynamic_cast<QObject*>(qGuiApp->nativeInterface<QNativeInterface::QX11Application>());
        if (!backend || !connect(backend, SIGNAL(systemTrayWindowChanged(QScreen*)), this,
                                 SLOT(LookAtTray()))) {
            auto* look = new QTimer(this);
            connect(look, &QTimer::timeout, this, &QtNotifyArea::LookAtTray);
            look->start(TrayLookMs);
        }
    }
    FAvailable = AreaThere();
}

QtNotifyArea::~QtNotifyArea() = default;

bool QtNotifyArea::AreaThere() const {
    return FWatcherThere || (!FQtMakesItems && FTrayOwner != 0);
}

bool QtNotifyArea::Notify(DWORD message, const NOTIFYICONDATA& data) {
    // One lock for the answer and the queue: requests are carried out in the order answered.
    const std::lock_guard lock(FQueueLock);
    if (!FIcons.Take(message, data))
        return false;
    const bool first = FQueue.empty();
    FQueue.push_back({message, data, TIcon::ImagesOf(data.hIcon)});
    if (first)
        QMetaObject::invokeMethod(this, &QtNotifyArea::CarryQueued, Qt::QueuedConnection);
    return true;
}

void QtNotifyArea::SetPanelMenu(QMenu* menu) {
    FPanelMenu = menu;
    for (auto& [key, shown] : FShown)
        if (shown.Item)
            shown.Item->SetMenu(menu);
}

QSystemTrayIcon* QtNotifyArea::Find(HWND window, UINT id) const {
    const auto found = FShown.find({window, id});
    return found == FShown.end() ? nullptr : found->second.Icon.get();
}

std::vector<QSize> QtNotifyArea::IconSizes(HWND window, UINT id) {
    const auto found = FShown.find({window, id});
    if (FWatcherThere)
        return found != FShown.end() && found->second.Item ? found->second.Item->SizesToDraw()
                                                           : ItemSizes;
    if (found == FShown.end() || !found->second.Embedded || !found->second.Embedded->isVisible())
        return {};
    return {found->second.Embedded->size()};
}

std::function<void()> QtNotifyArea::PreparedPicture(HWND window, UINT id,
                                                    std::vector<QImage> images) {
    {
        const std::lock_guard lock(FQueueLock);
        if (!FQueue.empty())
            return {};
    }
    const auto found = FShown.find({window, id});
    if (found == FShown.end())
        return {};
    const Shown& shown = found->second;
    if (!shown.Painter || !shown.Embedded || shown.Embedded->underMouse() || QToolTip::isVisible())
        return {};
    LiveIcon picture;
    picture.SetImages(std::move(images));
    return shown.Painter->Prepared(picture);
}

std::vector<UINT> QtNotifyArea::MouseMessagesFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case QSystemTrayIcon::Context:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    case QSystemTrayIcon::MiddleClick:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP};
    case QSystemTrayIcon::DoubleClick:
        // The first click of the pair has already come as a Trigger.
        return {WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    case QSystemTrayIcon::Unknown:
        break;
    }
    return {};
}

std::vector<QtNotifyArea::Request> QtNotifyArea::Joined(std::vector<Request> requests) {
    std::vector<Request> joined;
    for (Request& request : requests) {
        Request* last = joined.empty() ? nullptr : &joined.back();
        const bool sameIcon =
            last && last->Data.hWnd == request.Data.hWnd && last->Data.uID == request.Data.uID;
        if (!sameIcon || request.Message != NIM_MODIFY || last->Message == NIM_DELETE) {
            joined.push_back(std::move(request));
            continue;
        }
        const UINT flags = request.Data.uFlags;
        if (flags & NIF_MESSAGE)
            last->Data.uCallbackMessage = request.Data.uCallbackMessage;
        if (flags & NIF_ICON) {
            last->Data.hIcon = request.Data.hIcon;
            last->Images = std::move(request.Images);
        }
        if (flags & NIF_TIP)
            std::memcpy(last->Data.szTip, request.Data.szTip, sizeof last->Data.szTip);
        last->Data.uFlags |= flags;
    }
    return joined;
}

void QtNotifyArea::CarryQueued() {
    std::vector<Request> requests;
    {
        const std::lock_guard lock(FQueueLock);
        requests.swap(FQueue);
    }
    for (const Request& request : Joined(std::move(requests)))
        Carry(request);
}

void QtNotifyArea::Carry(const Request& request) {
    const Key key{request.Data.hWnd, request.Data.uID};
    if (request.Message == NIM_ADD) {
        Shown& shown = FShown[key];
        Apply(shown, request);
        Present(key, shown);
        return;
    }
    const auto found = FShown.find(key);
    if (found == FShown.end())
        return;
    if (request.Message == NIM_DELETE)
        FShown.erase(found);
    else
        Apply(found->second, request);
}

void QtNotifyArea::Apply(Shown& shown, const Request& request) {
    const NOTIFYICONDATA& data = request.Data;
    if (data.uFlags & NIF_MESSAGE)
        shown.CallbackMessage = data.uCallbackMessage;
    // The desktop hears of a picture or tip only when it changed, and of both at once.
    if ((data.uFlags & NIF_ICON) && request.Images != shown.Picture.Images()) {
        shown.Picture.SetImages(request.Images);
        if (shown.Icon && !(shown.Painter && shown.Painter->Paint(shown.Picture)))
            shown.Icon->setIcon(shown.Picture.Icon());
    }
    if (data.uFlags & NIF_TIP) {
        shown.Tip =
            QString::fromUtf8(data.szTip, qsizetype(strnlen(data.szTip, sizeof data.szTip)));
        if (shown.Icon && shown.Tip != shown.Icon->toolTip()) {
            shown.Icon->setToolTip(shown.Tip);
            // Qt's tray icon keeps a new tip for its next showing; a tip being read is brought
            // up to date where it stands.
            if (shown.Embedded && shown.Embedded->underMouse() && QToolTip::isVisible())
                QToolTip::showText(QCursor::pos(), shown.Tip, shown.Embedded);
        }
    }
    if (shown.Item)
        shown.Item->Show(shown.Picture.Images(), shown.Tip);
}

void QtNotifyArea::Present(const Key& key, Shown& shown) {
    if (FWatcherThere) {
        shown.Icon.reset();
        if (shown.Item)
            return;
        shown.Item = std::make_unique<StatusNotifierItem>(FPanelMenu, ItemSizes);
        connect(shown.Item.get(), &StatusNotifierItem::Activated, this,
                [this, key](QSystemTrayIcon::ActivationReason reason, QPoint at) {
                    Activated(key, reason, at);
                });
        shown.Item->Show(shown.Picture.Images(), shown.Tip);
        shown.Item->Register();
        return;
    }
    shown.Item.reset();
    if (FQtMakesItems)
        return; // until a watcher comes
    if (!shown.Icon) {
        MakeTrayIcon(key, shown);
        return;
    }
    // An icon shown while there was no tray, or whose tray went, is out of the new one until it
    // is shown again.
    if (FTrayOwner && (!shown.Embedded || !shown.Embedded->isVisible())) {
        shown.Icon->hide();
        ShowInTray(shown);
    }
}

void QtNotifyArea::MakeTrayIcon(const Key& key, Shown& shown) {
    shown.Icon = std::make_unique<QSystemTrayIcon>();
    connect(shown.Icon.get(), &QSystemTrayIcon::activated, this,
            [this, key](QSystemTrayIcon::ActivationReason reason) {
                Activated(key, reason, std::nullopt);
            });
    shown.Icon->setIcon(shown.Picture.Icon());
    shown.Icon->setToolTip(shown.Tip);
    ShowInTray(shown);
}

void QtNotifyArea::ShowInTray(Shown& shown) {
    // On an XEmbed tray the icon's window is a top-level widget made by show(); its mouse
    // events are taken from it directly, since Qt reports a click only as the button goes down.
    const QWidgetList before = QApplication::topLevelWidgets();
    shown.Icon->show();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!before.contains(widget) && widget->inherits("QSystemTrayIconSys")) {
            shown.Embedded = widget;
            shown.Painter = std::make_unique<EmbeddedIconPainter>(widget);
            widget->installEventFilter(this);
        }
    }
}

bool QtNotifyArea::eventFilter(QObject* watched, QEvent* event) {
    const auto found = std::find_if(FShown.begin(), FShown.end(), [watched](const auto& entry) {
        return entry.second.Embedded == watched;
    });
    if (found == FShown.end())
        return false;
    const std::optional<UINT> mouse = MouseMessageOf(*event);
    if (!mouse)
        return false;
    Post(found->first, *mouse, static_cast<const QMouseEvent*>(event)->globalPosition().toPoint());
    return true;
}

void QtNotifyArea::Activated(const Key& key, QSystemTrayIcon::ActivationReason reason,
                             std::optional<QPoint> at) {
    for (const UINT mouse : MouseMessagesFor(reason))
        Post(key, mouse, at);
}

void QtNotifyArea::Post(const Key& key, UINT mouse, std::optional<QPoint> at) const {
    const auto found = FShown.find(key);
    if (found == FShown.end() || !found->second.CallbackMessage)
        return;
    const UINT message = found->second.CallbackMessage;
    const auto lParam = static_cast<LPARAM>(mouse);
    if (at)
        PostMessageAt(key.first, message, key.second, lParam, TPoint{at->x(), at->y()});
    else
        PostMessageA(key.first, message, key.second, lParam);
}

void QtNotifyArea::LookAtTray() {
    const std::uint32_t owner = XEmbedTrayOwner();
    if (owner == FTrayOwner)
        return;
    FTrayOwner = owner;
    // Qt watches for the end of a tray window only once it has looked the tray up.
    QSystemTrayIcon::isSystemTrayAvailable();
    // A tray that has just announced itself shows an icon window given to it at once unpainted,
    // and keeps it so. What Qt has given it already is taken back, and the icons go to it once it
    // has settled: a click never lands on a window about to be made anew.
    for (auto& [key, shown] : FShown)
        if (shown.Icon)
            shown.Icon->hide();
    QTimer::singleShot(TraySettleMs, this, &QtNotifyArea::FollowDesktop);
}

void QtNotifyArea::FollowDesktop() {
    for (auto& [key, shown] : FShown)
        Present(key, shown);
    const bool available = AreaThere();
    if (available == FAvailable)
        return;
    FAvailable = available;
    emit AvailabilityChanged(available);
}

} // namespace platform
