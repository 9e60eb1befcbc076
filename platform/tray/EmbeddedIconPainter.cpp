/*
 * Paints an icon's picture straight into an X11 window through xcb, past Qt's own painting.
 * Prepare checks the window and keeps its server resources in FTarget until the window or its size
 * changes; Prepared adds the pixels and returns a function that has Put send them, and Paint calls
 * that at once. A window of depth 32 takes the pixels as they are, while one of depth 24 has them
 * blended over its background by RENDER. When a step is not possible, Paint returns false and
 * Prepared an empty function.
 */
#include "platform/tray/EmbeddedIconPainter.h"

#include "platform/tray/X11Display.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <xcb/render.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// Whether the server takes a QImage's 32-bit pixels, as they lie in memory, for a window of this
// depth and visual: four bytes a pixel, least significant first, red, green and blue where Qt
// keeps them.
bool TakesQtPixels(xcb_connection_t* connection, std::uint8_t depth, xcb_visualid_t visual) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32))
        return false;
    // Depth and storage size are separate things: a server may pack depth 24 into three bytes, and
    // Put's four-byte pixels would then be misread.
    bool fourBytes = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == depth)
            fourBytes = formats.data->bits_per_pixel == 32;
    if (!fourBytes)
        return false;
    // The visual is known only by its id, so all screens and depths are searched for it. One that
    // is not found counts as unsuitable.
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == visual)
                    return visuals.data->red_mask == 0xff0000 &&
                           visuals.data->green_mask == 0xff00 && visuals.data->blue_mask == 0xff;
    return false;
}

// The picture formats the server's RENDER extension offers for premultiplied 32-bit pixels as Qt
// keeps them, and for the visual given; 0 for one it does not offer.
struct OverlayFormats {
    xcb_render_pictformat_t Picture = 0;
    xcb_render_pictformat_t Window = 0;
};

// A missing extension or a failed query leaves both ids 0, which PrepareOverlay takes as no
// overlay being possible.
OverlayFormats FindOverlayFormats(xcb_connection_t* connection, xcb_visualid_t visual) {
    OverlayFormats found;
    // This reply belongs to xcb's cache for the connection and must not be freed, unlike the
    // formats below, which are held by OwnedReply.
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(connection, &xcb_render_id);
    if (!render || !render->present)
        return found;
    const auto formats = OwnedReply(xcb_render_query_pict_formats_reply(
        connection, xcb_render_query_pict_formats(connection), nullptr));
    if (!formats)
        return found;
    for (auto format = xcb_render_query_pict_formats_formats_iterator(formats.get()); format.rem;
         xcb_render_pictforminfo_next(&format)) {
        const xcb_render_directformat_t& direct = format.data->direct;
        // RENDER gives masks as they are after shifting, hence 0xff for each channel; the shifts
        // 24, 16, 8 and 0 describe a pixel of the form 0xAARRGGBB.
        if (format.data->type == XCB_RENDER_PICT_TYPE_DIRECT && format.data->depth == 32 &&
            direct.alpha_shift == 24 && direct.alpha_mask == 0xff && direct.red_shift == 16 &&
            direct.red_mask == 0xff && direct.green_shift == 8 && direct.green_mask == 0xff &&
            direct.blue_shift == 0 && direct.blue_mask == 0xff)
            found.Picture = format.data->id;
    }
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats.get()); screen.rem;
         xcb_render_pictscreen_next(&screen))
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
             xcb_render_pictdepth_next(&depth))
            for (auto each = xcb_render_pictdepth_visuals_iterator(depth.data); each.rem;
                 xcb_render_pictvisual_next(&each))
                if (each.data->visual == visual)
                    found.Window = each.data->format;
    return found;
}

} // namespace

EmbeddedIconPainter::EmbeddedIconPainter(QWidget* window) : FWindow(window) {}

EmbeddedIconPainter::~EmbeddedIconPainter() {
    // The resources live on the server and can only be freed through the connection, so without
    // one there is nothing to do.
    if (xcb_connection_t* connection = OwnX11Connection())
        Release(connection);
}

QImage EmbeddedIconPainter::Picture(const LiveIcon& icon, QSize size) {
    // A picture of the window's own size is painted as it is, over nothing: its premultiplied
    // pixels, taken without painting.
    for (const QImage& image : icon.Images())
        if (image.size() == size)
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this the icon's transparent parts would show
    // garbage.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    icon.Icon().paint(&painter, QRect(QPoint(0, 0), size));
    return picture;
}

bool EmbeddedIconPainter::Paint(const LiveIcon& icon) {
    const std::function<void()> put = Prepared(icon);
    if (put)
        put();
    // True says that the requests were sent, not that the server carried them out, as Put waits
    // for no reply.
    return bool(put);
}

// The returned function holds copies of the target and the picture and does not touch this object.
// It still names server resources that Release frees, so it has to run before the window or size
// changes or the painter is destroyed.
std::function<void()> EmbeddedIconPainter::Prepared(const LiveIcon& icon) {
    xcb_connection_t* connection = OwnX11Connection();
    if (!connection || !Prepare(connection))
        return {};
    QImage picture = Picture(icon, FTarget.Size);
    // Larger than one request can carry: left to Qt.
    const std::size_t header = 24;
    // The server states its limit in units of four bytes, hence the factor. At a limit of 65535
    // units, or 262140 bytes, a 256 by 256 picture with its 262144 bytes is already too large.
    if (header + std::size_t(picture.sizeInBytes()) >
        std::size_t(xcb_get_maximum_request_length(connection)) * 4)
        return {};
    return [connection, target = FTarget, picture = std::move(picture)] {
        Put(connection, target, picture);
    };
}

void EmbeddedIconPainter::Put(xcb_connection_t* connection, const Target& target,
                              const QImage& picture) {
    const auto width = std::uint16_t(picture.width());
    const auto height = std::uint16_t(picture.height());
    const bool overlay = target.WindowPicture != 0;
    // Rows of 32-bit pixels need no padding in a QImage, so sizeInBytes is just width times height
    // times 4, as the request expects. With an overlay the pixels go to the pixmap first, whose
    // depth is 32 whatever the window's is.
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, overlay ? target.Pixmap : target.Window,
                  target.Context, width, height, 0, 0, 0, overlay ? 32 : target.Depth,
                  std::uint32_t(picture.sizeInBytes()), picture.constBits());
    if (overlay) {
        // Restores the window's background first; otherwise translucent pixels would be blended
        // over the picture painted before. The 0 asks for no exposure event, which would set off
        // another painting.
        xcb_clear_area(connection, 0, target.Window, 0, 0, width, height);
        xcb_render_composite(connection, XCB_RENDER_PICT_OP_OVER, target.PixmapPicture, XCB_NONE,
                             target.WindowPicture, 0, 0, 0, 0, 0, 0, width, height);
    }
    // xcb only buffers requests, so without the flush the picture could wait unseen until
    // something else sends the buffer.
    xcb_flush(connection);
}

bool EmbeddedIconPainter::Prepare(xcb_connection_t* connection) {
    QWidget* widget = FWindow;
    // The widget's size is used as a size in pixels below, which holds only at a device pixel
    // ratio of 1.
    if (!widget || !widget->isVisible() || !widget->windowHandle() ||
        widget->devicePixelRatio() != 1)
        return false;
    Watch(widget->windowHandle());
    const auto window = static_cast<std::uint32_t>(widget->winId());
    // Context is created last and so marks a complete target. A failed attempt is remembered as
    // well: window and size are stored but Context stays 0, and the next call returns false
    // without asking the server again.
    if (window == FTarget.Window && widget->size() == FTarget.Size)
        return FTarget.Context != 0;

    // A new window, or a new size: a round trip or two, once for each.
    Release(connection);
    FTarget.Window = window;
    FTarget.Size = widget->size();
    const auto geometry = OwnedReply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const auto attributes = OwnedReply(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!geometry || !attributes || !TakesQtPixels(connection, geometry->depth, attributes->visual))
        return false;
    FTarget.Depth = geometry->depth;
    // A window of depth 24 has no alpha channel, so translucent pixels must be blended by the
    // server; depth 32 needs no overlay.
    if (FTarget.Depth == 24 && !PrepareOverlay(connection, attributes->visual))
        return false;
    FTarget.Context = xcb_generate_id(connection);
    // A graphics context works only with drawables of the depth it was made for, so it is created
    // on the one Put draws into: the pixmap if there is an overlay, otherwise the window.
    xcb_create_gc(connection, FTarget.Context, FTarget.Pixmap ? FTarget.Pixmap : window, 0,
                  nullptr);
    return true;
}

bool EmbeddedIconPainter::PrepareOverlay(xcb_connection_t* connection, std::uint32_t visual) {
    const OverlayFormats formats = FindOverlayFormats(connection, visual);
    // Checked before anything is created, so a refusal leaves nothing to free.
    if (!formats.Picture || !formats.Window)
        return false;
    FTarget.Pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, 32, FTarget.Pixmap, FTarget.Window,
                      std::uint16_t(FTarget.Size.width()), std::uint16_t(FTarget.Size.height()));
    FTarget.PixmapPicture = xcb_generate_id(connection);
    xcb_render_create_picture(connection, FTarget.PixmapPicture, FTarget.Pixmap, formats.Picture, 0,
                              nullptr);
    // Being non-zero, this id is also what tells Put to take the overlay path.
    FTarget.WindowPicture = xcb_generate_id(connection);
    xcb_render_create_picture(connection, FTarget.WindowPicture, FTarget.Window, formats.Window, 0,
                              nullptr);
    return true;
}

void EmbeddedIconPainter::Release(xcb_connection_t* connection) {
    // The window may be gone already, and its picture with it: that error goes unheard.
    if (FTarget.WindowPicture)
        xcb_discard_reply(
            connection,
            xcb_render_free_picture_checked(connection, FTarget.WindowPicture).sequence);
    if (FTarget.PixmapPicture)
        xcb_render_free_picture(connection, FTarget.PixmapPicture);
    if (FTarget.Pixmap)
        xcb_free_pixmap(connection, FTarget.Pixmap);
    if (FTarget.Context)
        xcb_free_gc(connection, FTarget.Context);
    // With the ids back at 0, a second Release frees nothing and Prepare builds the target anew.
    FTarget = Target{};
}

void EmbeddedIconPainter::Watch(QWindow* window) {
    // Prepare comes here on each painting, so the usual case of an unchanged window must cost
    // nothing.
    if (window == FWatched)
        return;
    if (FWatched)
        FWatched->removeEventFilter(this);
    FWatched = window;
    window->installEventFilter(this);
}

bool EmbeddedIconPainter::eventFilter(QObject* watched, QEvent* event) {
    // Marked for painting before Qt answers the exposure, Qt paints the icon's latest picture
    // instead of showing its own older copy.
    if (watched == FWatched && event->type() == QEvent::Expose && FWindow)
        FWindow->update();
    // The event goes on to Qt, which still has to answer the exposure.
    return false;
}

} // namespace platform
