#pragma once

#include "platform/graphics/LiveIcon.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <functional>

struct xcb_connection_t;

namespace platform {

// Puts an icon's new picture straight into its window in an XEmbed tray, drawn the way Qt's tray
// widget paints it, but without the widget's repaint, backing store and wait for the X server:
// a picture that changes every second then costs a few requests and no round trip. Qt keeps
// painting the window itself where it must (shown, resized), from the same icon, so the icon must
// hold the picture put last; where Qt would only show its own older copy (uncovered), it is made
// to paint.
class EmbeddedIconPainter : public QObject {
public:
    // window: the tray widget Qt made for the icon.
    explicit EmbeddedIconPainter(QWidget* window);
    ~EmbeddedIconPainter() override;
    EmbeddedIconPainter(const EmbeddedIconPainter&) = delete;
    EmbeddedIconPainter& operator=(const EmbeddedIconPainter&) = delete;

    // Draws icon into the window now. False where this cannot be done (no X11 window, no
    // window of 24 or 32 bits the server takes Qt's pixels for, a scaled screen); then the
    // window is left to Qt.
    bool Paint(const LiveIcon& icon);
    // What Paint would put, ready to be put later from any thread; empty where Paint would
    // answer false. Put into a window gone meanwhile it is lost, harmlessly.
    std::function<void()> Prepared(const LiveIcon& icon);

    // The picture Qt paints for icon into a window of the given size: premultiplied, over
    // transparency.
    static QImage Picture(const LiveIcon& icon, QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the window takes, looked up once for each window and size. A window with an alpha
    // channel takes the picture as it is; one without shows it laid over the tray's background,
    // which shows in the window when it is cleared: the picture goes into a pixmap of its own,
    // and the server lays it over the cleared window.
    struct Target {
        std::uint32_t Window = 0;
        QSize Size;
        std::uint8_t Depth = 0;
        std::uint32_t Context = 0;
        std::uint32_t Pixmap = 0;
        std::uint32_t PixmapPicture = 0;
        std::uint32_t WindowPicture = 0;
    };

    static void Put(xcb_connection_t* connection, const Target& target, const QImage& picture);
    // Whether the window can be painted now.
    bool Prepare(xcb_connection_t* connection);
    bool PrepareOverlay(xcb_connection_t* connection, std::uint32_t visual);
    void Release(xcb_connection_t* connection);
    // Follows the window Qt shows the widget in, which it may make anew.
    void Watch(QWindow* window);

    QPointer<QWidget> FWindow;
    QPointer<QWindow> FWatched;
    Target FTarget;
};

} // namespace platform
