#include "platform/tray/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTimer>
#include <QtEndian>
#include <atomic>

namespace platform {

const QString StatusNotifierItem::ItemPath = QStringLiteral("/StatusNotifierItem");
const QString StatusNotifierItem::MenuPath = QStringLiteral("/MenuBar");
const QString StatusNotifierItem::WatcherInterface =
    QStringLiteral("org.kde.StatusNotifierWatcher");
const QString StatusNotifierItem::WatcherPath = QStringLiteral("/StatusNotifierWatcher");

namespace {

void RegisterTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<QList<SniPixmap>>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    (void)registered;
}

// A name for the item's own connection, new for each item.
QString NewConnectionName() {
    static std::atomic<int> made = 0;
    return QStringLiteral("dorrik-status-notifier-%1").arg(++made);
}

SniPixmap PixmapOf(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap pixmap{argb.width(), argb.height(), {}};
    pixmap.Data.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.Data.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            *out++ = qToBigEndian<quint32>(row[x]);
    }
    return pixmap;
}

} // namespace

StatusNotifierItem::StatusNotifierItem(QMenu* menu, std::vector<QSize> offered)
    : FConnectionName(NewConnectionName()),
      FConnection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, FConnectionName)),
      FSizes(std::move(offered)) {
    RegisterTypes();
    // The name panels expect, with the unique name as a fallback should it be taken.
    static std::atomic<int> items = 0;
    const QString name = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++items);
    FService = FConnection.registerService(name) ? name : FConnection.baseService();
    FMenu = std::make_unique<DBusMenuExporter>(FConnection, MenuPath);
    FMenu->SetMenu(menu);
    // A tip told while the panel shows the menu would be drawn over its items: it is told once
    // the menu closes.
    connect(FMenu.get(), &DBusMenuExporter::OpenChanged, this, [this](bool open) {
        if (!open && TakeOwedTip())
            emit NewToolTip();
    });
    auto* adaptor = new StatusNotifierItemAdaptor(this);
    connect(this, &StatusNotifierItem::NewIcon, adaptor, &StatusNotifierItemAdaptor::NewIcon);
    connect(this, &StatusNotifierItem::NewToolTip, adaptor, &StatusNotifierItemAdaptor::NewToolTip);
    FConnection.registerObject(ItemPath, this, QDBusConnection::ExportAdaptors);
    FConnection.connect(QString(), WatcherPath, WatcherInterface,
                        QStringLiteral("StatusNotifierItemUnregistered"), this,
                        SLOT(OnItemUnregistered(QString)));
}

StatusNotifierItem::~StatusNotifierItem() {
    FConnection.unregisterObject(ItemPath);
    FMenu.reset();
    // The watcher drops the item as its name leaves the bus.
    QDBusConnection::disconnectFromBus(FConnectionName);
}

void StatusNotifierItem::Register() {
    FRegisterAgainLeft = RegisterAgainTimes;
    FMenu->ForgetOpen();
    SendRegistration();
}

void StatusNotifierItem::SendRegistration() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(WatcherInterface, WatcherPath, WatcherInterface,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << FService;
    // Not waited for: a watcher that never answers must not stop the clock.
    FConnection.call(call, QDBus::NoBlock);
}

void StatusNotifierItem::OnItemUnregistered(const QString& id) {
    // Watchers name an item by the name it registered, alone or followed by its path.
    const auto names = [&id](const QString& service) {
        return id == service || id.startsWith(service + u'/') || id.startsWith(service + u'@');
    };
    if (!(names(FService) || names(FConnection.baseService())) || FRegisterAgainLeft <= 0)
        return;
    --FRegisterAgainLeft;
    // A watcher that is going away says so too; a moment later it is gone and the call fails.
    QTimer::singleShot(RegisterAgainDelay, this, &StatusNotifierItem::SendRegistration);
}

void StatusNotifierItem::Show(const std::vector<QImage>& images, const QString& tip) {
    const bool newPicture = images != FImages;
    if (newPicture) {
        FImages = images;
        // By name where the pictures can be put in the item's icon theme, else sent along.
        const bool named = FTheme.Put(images);
        FIconName = named ? FTheme.Name() : QString();
        FPixmaps = named ? QList<SniPixmap>() : PixmapsOf(images);
    }
    if (tip != FTip) {
        FTip = tip;
        FTipOwed = true;
    }
    // Both are read at either signal by some panels (xfce4-panel reads every property), so both
    // are in place before the first.
    const bool newTip = !FMenu->Open() && TakeOwedTip();
    if (newPicture)
        emit NewIcon();
    if (newTip)
        emit NewToolTip();
}

std::vector<QSize> StatusNotifierItem::SizesToDraw() {
    if (FIconName.isEmpty())
        return FSizes.Offered();
    for (const int side : FTheme.TakeSizesRead())
        FSizes.Read(side);
    return FSizes.At(SizesInUse::Clock::now());
}

bool StatusNotifierItem::TakeOwedTip() {
    if (!FTipOwed)
        return false;
    FTipOwed = false;
    FToldTip = FTip;
    return true;
}

void StatusNotifierItem::SetMenu(QMenu* menu) {
    FMenu->SetMenu(menu);
}

QList<SniPixmap> StatusNotifierItem::PixmapsOf(const std::vector<QImage>& images) {
    QList<SniPixmap> pixmaps;
    for (const QImage& image : images)
        pixmaps.append(PixmapOf(image));
    return pixmaps;
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), FItem(item) {}

QString StatusNotifierItemAdaptor::Id() const {
    return QCoreApplication::applicationName();
}

QString StatusNotifierItemAdaptor::Title() const {
    return QCoreApplication::applicationName();
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y) {
    emit FItem->Activated(QSystemTrayIcon::Context, QPoint(x, y));
}

void StatusNotifierItemAdaptor::Activate(int x, int y) {
    emit FItem->Activated(QSystemTrayIcon::Trigger, QPoint(x, y));
}

void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y) {
    emit FItem->Activated(QSystemTrayIcon::MiddleClick, QPoint(x, y));
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.Width << pixmap.Height << pixmap.Data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.Width >> pixmap.Height >> pixmap.Data;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip) {
    argument.beginStructure();
    argument << tip.IconName << tip.Pixmaps << tip.Title << tip.Text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip) {
    argument.beginStructure();
    argument >> tip.IconName >> tip.Pixmaps >> tip.Title >> tip.Text;
    argument.endStructure();
    return argument;
}

} // namespace platform
