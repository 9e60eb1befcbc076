#include "platform/tray/StatusNotifierItem.h"

#include "platform/tray/StatusNotifierInterface.h"

#include <QCoreApplication>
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

// a(iiay)
void WritePixmaps(BusWriter& writer, const QList<SniPixmap>& pixmaps) {
    writer.Open(DBUS_TYPE_ARRAY, "(iiay)");
    for (const SniPixmap& pixmap : pixmaps)
        writer.Open(DBUS_TYPE_STRUCT)
            .Int(pixmap.Width)
            .Int(pixmap.Height)
            .Bytes(pixmap.Data)
            .Close();
    writer.Close();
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
    : FSizes(std::move(offered)) {
    // The name panels expect, with the unique name as a fallback should it be taken.
    static std::atomic<int> items = 0;
    const QString name = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++items);
    FService = FConnection.RequestName(name) ? name : FConnection.UniqueName();
    FMenu =
        std::make_unique<DBusMenuExporter>(FConnection.IsOpen() ? &FConnection : nullptr, MenuPath);
    FMenu->SetMenu(menu);
    // A tip told while the panel shows the menu would be drawn over its items: it is told once
    // the menu closes.
    connect(FMenu.get(), &DBusMenuExporter::OpenChanged, this, [this](bool open) {
        if (!open && TakeOwedTip())
            emit NewToolTip();
    });
    connect(this, &StatusNotifierItem::NewIcon, this, [this] { SendSignal("NewIcon"); });
    connect(this, &StatusNotifierItem::NewToolTip, this, [this] { SendSignal("NewToolTip"); });
    FConnection.Serve(ItemPath, [this](DBusMessage* call) { return Answer(call); });
    FConnection.Listen(WatcherInterface.toLatin1().constData(), "StatusNotifierItemUnregistered",
                       [this](DBusMessage* signal) {
                           BusReader reader(signal);
                           const QString id = reader.String();
                           if (reader.Ok())
                               OnItemUnregistered(id);
                       });
}

StatusNotifierItem::~StatusNotifierItem() {
    FConnection.StopServing(ItemPath);
    // The menu stops serving before the connection closes; the watcher drops the item as its
    // name leaves the bus with the connection.
    FMenu.reset();
}

void StatusNotifierItem::Register() {
    FRegisterAgainLeft = RegisterAgainTimes;
    FMenu->ForgetOpen();
    SendRegistration();
}

void StatusNotifierItem::SendRegistration() {
    const QByteArray watcher = WatcherInterface.toLatin1();
    const BusMessage call(
        dbus_message_new_method_call(watcher.constData(), WatcherPath.toLatin1().constData(),
                                     watcher.constData(), "RegisterStatusNotifierItem"));
    if (!call)
        return;
    BusWriter(call.get()).String(FService);
    // Not waited for: a watcher that never answers must not stop the clock.
    dbus_message_set_no_reply(call.get(), true);
    FConnection.Send(call.get());
}

void StatusNotifierItem::OnItemUnregistered(const QString& id) {
    // Watchers name an item by the name it registered, alone or followed by its path.
    const auto names = [&id](const QString& service) {
        return id == service || id.startsWith(service + u'/') || id.startsWith(service + u'@');
    };
    if (!(names(FService) || names(FConnection.UniqueName())) || FRegisterAgainLeft <= 0)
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

bool StatusNotifierItem::Answer(DBusMessage* call) {
    const BusInterface interface {
        ItemInterface, ItemIntrospection, {std::begin(ItemProperties), std::end(ItemProperties)},
            [this](BusWriter& writer, const char* property) { WriteProperty(writer, property); }
    };
    if (FConnection.AnswerStandardCall(call, interface))
        return true;
    using Reason = QSystemTrayIcon::ActivationReason;
    const std::pair<const char*, Reason> clicks[] = {
        {"Activate", QSystemTrayIcon::Trigger},
        {"ContextMenu", QSystemTrayIcon::Context},
        {"SecondaryActivate", QSystemTrayIcon::MiddleClick}};
    for (const auto& [method, reason] : clicks) {
        if (!dbus_message_is_method_call(call, ItemInterface, method))
            continue;
        if (!dbus_message_has_signature(call, "ii")) {
            FConnection.AnswerError(call, DBUS_ERROR_INVALID_ARGS,
                                    QStringLiteral("wrong arguments"));
            return true;
        }
        BusReader reader(call);
        const int x = reader.Int();
        const QPoint at(x, reader.Int());
        const BusMessage answer(dbus_message_new_method_return(call));
        FConnection.Answer(call, answer.get());
        // After the answer, and outside the bus's dispatching: the click may open a window, a
        // menu that runs a loop of its own, or end the program.
        QMetaObject::invokeMethod(
            this, [this, reason = reason, at] { emit Activated(reason, at); },
            Qt::QueuedConnection);
        return true;
    }
    if (dbus_message_is_method_call(call, ItemInterface, "Scroll")) {
        // The program has no use for the wheel.
        const BusMessage answer(dbus_message_new_method_return(call));
        FConnection.Answer(call, answer.get());
        return true;
    }
    return false;
}

void StatusNotifierItem::WriteProperty(BusWriter& writer, const char* property) const {
    const QString name = QString::fromLatin1(property);
    if (name == QStringLiteral("Category"))
        writer.Variant(QStringLiteral("ApplicationStatus"));
    else if (name == QStringLiteral("Id") || name == QStringLiteral("Title"))
        writer.Variant(QCoreApplication::applicationName());
    else if (name == QStringLiteral("Status"))
        writer.Variant(QStringLiteral("Active"));
    else if (name == QStringLiteral("WindowId"))
        writer.Variant(0);
    else if (name == QStringLiteral("IconThemePath"))
        writer.Variant(IconThemePath());
    else if (name == QStringLiteral("Menu"))
        writer.Open(DBUS_TYPE_VARIANT, "o").ObjectPath(MenuPath).Close();
    else if (name == QStringLiteral("ItemIsMenu"))
        writer.Variant(false);
    else if (name == QStringLiteral("IconName"))
        writer.Variant(FIconName);
    else if (name == QStringLiteral("IconPixmap")) {
        writer.Open(DBUS_TYPE_VARIANT, "a(iiay)");
        WritePixmaps(writer, FPixmaps);
        writer.Close();
    } else if (name.endsWith(QStringLiteral("Pixmap"))) {
        writer.Open(DBUS_TYPE_VARIANT, "a(iiay)");
        WritePixmaps(writer, {});
        writer.Close();
    } else if (name == QStringLiteral("ToolTip")) {
        const SniToolTip tip = ToolTip();
        writer.Open(DBUS_TYPE_VARIANT, "(sa(iiay)ss)").Open(DBUS_TYPE_STRUCT).String(tip.IconName);
        WritePixmaps(writer, tip.Pixmaps);
        writer.String(tip.Title).String(tip.Text).Close().Close();
    } else if (name == QStringLiteral("IconAccessibleDesc"))
        // What a screen reader says of the icon: the date and time the face shows.
        writer.Variant(ToolTip().Title);
    else
        writer.Variant(QString());
}

void StatusNotifierItem::SendSignal(const char* name) {
    const BusMessage signal = BusConnection::Signal(ItemPath, ItemInterface, name);
    FConnection.Send(signal.get());
}

} // namespace platform
