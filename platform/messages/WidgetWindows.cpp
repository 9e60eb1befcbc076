#include "platform/messages/WidgetWindows.h"

#include "platform/messages/WindowTable.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <unordered_map>

namespace platform {

namespace {

// The local 8-bit names of the local files among the dropped URLs.
std::vector<QByteArray> DroppedFiles(const QMimeData* data) {
    std::vector<QByteArray> files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.push_back(QFile::encodeName(url.toLocalFile()));
    return files;
}

struct WidgetWindow {
    HWND Handle = 0;
    // The native window the handle stands for; another one means the old window is gone.
    WId NativeId = 0;
    bool AcceptsFiles = false;
};

// The message a window is handling for one of Qt's events; its first procedure marks it handed
// back when the message reaches it.
struct QtMessage {
    HWND Window;
    UINT Msg;
    bool HandedBack = false;
};

// Watches the widgets that were asked for a handle and turns their Qt events into messages.
class WidgetBridge : public QObject {
public:
    HWND Handle(QWidget* widget) {
        if (!Widgets.contains(widget)) {
            Widgets.emplace(widget, WidgetWindow{});
            widget->installEventFilter(this);
            connect(widget, &QObject::destroyed, this, &WidgetBridge::Forget);
        }
        if (const HWND handle = Widgets[widget].Handle)
            return handle;
        // Making the native window sends events that may reach this bridge; read the entry after.
        const WId native = widget->winId();
        WidgetWindow& window = Widgets[widget];
        window.NativeId = native;
        window.Handle = windows::Create(
            [this](HWND handle, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (Current && Current->Window == handle && Current->Msg == message) {
                    Current->HandedBack = true;
                    return 0;
                }
                return DefWindowProcA(handle, message, wParam, lParam);
            });
        Owners.emplace(window.Handle, widget);
        return window.Handle;
    }

    void AcceptFiles(HWND handle, bool accept) {
        const auto owner = Owners.find(handle);
        if (owner == Owners.end())
            return;
        Widgets[owner->second].AcceptsFiles = accept;
        // Drag events reach only widgets that take drops; which drops count is decided here.
        if (accept)
            static_cast<QWidget*>(owner->second)->setAcceptDrops(true);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        const auto found = Widgets.find(object);
        if (found == Widgets.end())
            return false;
        switch (event->type()) {
        case QEvent::WinIdChange:
            // Also sent from the widget's destructor: only the handle is looked at.
            if (found->second.Handle &&
                static_cast<QWidget*>(object)->internalWinId() != found->second.NativeId)
                WindowGone(object);
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return AcceptFileDrag(found->second, static_cast<QDragMoveEvent*>(event));
        case QEvent::Drop:
            return DeliverDrop(found->second, static_cast<QWidget*>(object),
                               static_cast<QDropEvent*>(event));
        default:
            return false;
        }
    }

private:
    static bool AcceptFileDrag(const WidgetWindow& window, QDragMoveEvent* event) {
        if (!window.AcceptsFiles || DroppedFiles(event->mimeData()).empty())
            return false;
        event->acceptProposedAction();
        return true;
    }

    bool DeliverDrop(const WidgetWindow& window, QWidget* widget, QDropEvent* event) {
        std::vector<QByteArray> files = DroppedFiles(event->mimeData());
        if (!window.AcceptsFiles || !window.Handle || files.empty())
            return false;
        const QPoint point = event->position().toPoint();
        const HDROP drop = windows::NewDrop(std::move(files), TPoint{point.x(), point.y()},
                                            widget->rect().contains(point));
        const bool handedBack = SendForQt(window.Handle, WM_DROPFILES, drop);
        // A window that neither finished the drop nor handed it back still frees it.
        DragFinish(drop);
        if (handedBack)
            return false;
        event->acceptProposedAction();
        return true;
    }

    // Sends the message for one of Qt's events; true when it came back for Qt to handle.
    bool SendForQt(HWND handle, UINT message, WPARAM wParam) {
        QtMessage sent{handle, message};
        QtMessage* outer = std::exchange(Current, &sent);
        SendMessageA(handle, message, wParam, 0);
        Current = outer;
        return sent.HandedBack;
    }

    // The native window is gone: the chain hears WM_DESTROY while the handle still names it.
    void WindowGone(const QObject* widget) {
        const HWND handle = Widgets[widget].Handle;
        SendMessageA(handle, WM_DESTROY, 0, 0);
        windows::Release(handle);
        Owners.erase(handle);
        Widgets[widget] = WidgetWindow{};
    }

    void Forget(QObject* widget) {
        if (Widgets[widget].Handle)
            WindowGone(widget);
        Widgets.erase(widget);
    }

    std::unordered_map<const QObject*, WidgetWindow> Widgets;
    std::unordered_map<HWND, QObject*> Owners;
    QtMessage* Current = nullptr;
};

WidgetBridge& Bridge() {
    // Never destroyed, like the window table it feeds.
    static auto* bridge = new WidgetBridge;
    return *bridge;
}

} // namespace

HWND WidgetHandle(QWidget* widget) {
    return widget ? Bridge().Handle(widget) : 0;
}

void DragAcceptFiles(HWND window, bool accept) {
    Bridge().AcceptFiles(window, accept);
}

} // namespace platform
