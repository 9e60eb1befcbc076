/*
 * Draws an analogue clock into FSurface and copies that to the widget when Qt repaints it. The
 * setters and the one-second timer go through Paint, which marks the face stale and draws it at
 * once only while it can be seen; otherwise paintEvent or Surface catches up later. The face is
 * built in layers: dial, hour and minute hands, second hand. The first two are kept as images, so
 * an ordinary second needs only the last one drawn.
 */
#include "clock/Clock.h"

#include "platform/application/Application.h"
#include "platform/rtl/Exceptions.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

// The face's arithmetic is done in the x87 extended format; its results are exact to the pixel
// only when every step keeps that precision and rounds to double where the model says so.
using Extended = long double;
constexpr Extended Pi = 3.141592653589793238462643383279502884L;

// The nearest integer, a half going to the even neighbour (the default rounding mode).
int32_t RoundHalfEven(Extended x) {
    // nearbyint follows the current rounding mode: under the default one 2.5 gives 2 and 3.5 gives
    // 4.
    return static_cast<int32_t>(std::nearbyint(x));
}

// Where a number stands beside its dial point, as (left, top, flags) of the text rectangle.
struct NumberPlace {
    int left;
    int top;
    unsigned flags;
};

// Moves the text off its dial point, towards the centre for inner numbers and away from it
// otherwise. With the point at (140, 75) and hh 6, an outer 3 starts at (148, 69). The default
// branches serve 12, which DrawNumber passes in place of 0.
NumberPlace PlaceNumber(uint16_t number, bool inner, TPoint dial, int w, int h, int hw, int hh) {
    const int a = dial.X;
    const int b = dial.Y;
    if (inner) {
        switch (number) {
        case 1:
            return {a - w, b, 0x22};
        case 2:
            return {a - w - 4, b - 6, 0x22};
        case 3:
            return {a - w - 8, b - hh, 0x26};
        case 4:
            return {a - w - 4, b - h + 6, 0x2A};
        case 5:
            return {a - w, b - h, 0x2A};
        case 6:
            return {a - hw, b - h - 2, 0x29};
        case 7:
            return {a, b - h, 0x28};
        case 8:
            return {a + 4, b - h + 6, 0x28};
        case 9:
            return {a + 8, b - hh, 0x24};
        case 10:
            return {a + 4, b - 6, 0x20};
        case 11:
            return {a - 2, b, 0x20};
        default:
            return {a - hw, b + 4, 0x21};
        }
    }
    switch (number) {
    case 1:
        return {a + 2, b - h - 2, 0x28};
    case 2:
        return {a + 4, b - h, 0x28};
    case 3:
        return {a + 8, b - hh, 0x24};
    case 4:
        return {a + 4, b - 4, 0x20};
    case 5:
        return {a + 2, b + 2, 0x20};
    case 6:
        return {a - hw, b + 4, 0x21};
    case 7:
        return {a - w - 2, b + 2, 0x22};
    case 8:
        return {a - w - 6, b - 4, 0x22};
    case 9:
        return {a - w - 8, b - hh, 0x26};
    case 10:
        return {a - w - 4, b - h, 0x2A};
    case 11:
        return {a - w - 2, b - h - 2, 0x2A};
    default:
        return {a - hw, b - h - 4, 0x29};
    }
}

} // namespace

double DialAngle(int32_t position) {
    const Extended q = static_cast<Extended>(position) / 30;
    const Extended s = 2.5L - q;
    return static_cast<double>(s * Pi);
}

// The distance from the centre of an ellipse to its edge in the given direction. With rx 60 and ry
// 40, pointing up gives the root of 3600 * 1600 / 3600, which is 40; pointing right gives 60.
int32_t DialRadius(double rx, double ry, double angle) {
    const Extended a = static_cast<Extended>(rx) * rx;
    const Extended b = (static_cast<Extended>(ry) * ry) * a;
    const Extended sx = static_cast<Extended>(rx) * std::sin(static_cast<Extended>(angle));
    const Extended cy = static_cast<Extended>(ry) * std::cos(static_cast<Extended>(angle));
    const Extended denominator = sx * sx + cy * cy;
    // Both radii zero leave no ellipse to measure: every point of it is the centre.
    if (denominator == 0)
        return 0;
    const double q = static_cast<double>(b / denominator);
    return RoundHalfEven(std::sqrt(static_cast<Extended>(q)));
}

TPoint DialPoint(TPoint centre, int32_t rx, int32_t ry, int32_t position) {
    const double angle = DialAngle(position);
    const int32_t r = DialRadius(rx, ry, angle);
    // Y is subtracted because it grows downwards on the screen while the angle is measured
    // upwards.
    return {centre.X + RoundHalfEven(std::cos(static_cast<Extended>(angle)) * r),
            centre.Y - RoundHalfEven(std::sin(static_cast<Extended>(angle)) * r)};
}

// The tail reaches 15 percent of the length past the centre, opposite the tip. A hand of length 60
// pointing up has its tip 60 pixels above the centre and its tail 9 below.
THandLine HandLine(TPoint centre, int32_t length, double angle) {
    const double s = static_cast<double>(std::sin(static_cast<Extended>(angle)));
    const double c = static_cast<double>(std::cos(static_cast<Extended>(angle)));
    const Extended t = length * 0.15L;
    return {{centre.X - RoundHalfEven(t * c), centre.Y + RoundHalfEven(t * s)},
            {centre.X + RoundHalfEven(static_cast<Extended>(length) * c),
             centre.Y - RoundHalfEven(static_cast<Extended>(length) * s)}};
}

// An hour spans five dial positions and the minutes move the hand on between them. For 15:30 the
// hour becomes 3, and 3/6 + 30/360 is 17.5/30, halfway between positions 15 and 20. Hours 0 and 12
// differ by a full turn and so point the same way.
double HourHandAngle(uint16_t hour, uint16_t min) {
    const int h = hour >= 13 ? hour - 12 : hour;
    return static_cast<double>(
        (2.5L - (static_cast<Extended>(h) / 6 + static_cast<Extended>(min) / 360)) * Pi);
}

// The smaller radius counts, so that the hands stay inside the dial of a face that is not square.
// A radius of 60 gives 36, 54 and 51.
THandLengths HandLengths(int32_t radiusX, int32_t radiusY) {
    const int32_t m = radiusY <= radiusX ? radiusY : radiusX;
    return {RoundHalfEven(m * 0.6L), RoundHalfEven(m * 0.9L), RoundHalfEven(m * 0.85L)};
}

// The canvas gets a function rather than an image because SurfaceForDrawing replaces FSurface when
// the size changes.
TClock::TClock(Component* owner, QWidget* parent)
    : QWidget(parent), Component(owner), FClockTimer(new TTimer(this)),
      FBack(std::make_unique<TBitmap>()),
      FCanvas([this]() -> QImage& { return SurfaceForDrawing(); }) {
    FClockTimer->SetEnabled(true);
    FClockTimer->SetInterval(1000);
    FClockTimer->SetOnTimer([this](TTimer* sender) { TimerTick(sender); });
    resize(150, 150);
}

TClock::~TClock() {
    FBack.reset();
    delete FClockTimer;
}

TTime TClock::Time() const {
    return EncodeTime(FHour, FMin, FSec, 0);
}

// Ignored while auto update is on, as Paint would overwrite the value with the current time
// anyway.
void TClock::SetTime(TTime value) {
    if (FAutoUpdate)
        return;
    const TimeParts parts = DecodeTime(value);
    FHour = parts.Hour;
    FMin = parts.Min;
    FSec = parts.Sec;
    Paint();
}

// Index 1 is the hour, 2 the minute and anything else the second. Like SetTime, it does nothing
// while auto update is on.
void TClock::SetTimePart(int index, uint16_t value) {
    if (FAutoUpdate)
        return;
    (index == 1 ? FHour : index == 2 ? FMin : FSec) = value;
    Paint();
}

// Index 1 colours the hour and minute hands, anything else the dots; the second hand stays red.
void TClock::SetColorPart(int index, TColor value) {
    (index == 1 ? FArmColor : FDotColor) = value;
    Paint();
}

// Index 1 is the width of the minute hand, anything else that of the hour hand.
void TClock::SetArmWidth(int index, int32_t value) {
    (index == 1 ? FLongArmWidth : FShortArmWidth) = value;
    Paint();
}

void TClock::SetMargin(int32_t value) {
    FMargin = value;
    Paint();
}

// The flag is set before Paint, so switching on shows the current time at once, while switching
// off leaves the last reading standing.
void TClock::SetAutoUpdate(bool value) {
    FAutoUpdate = value;
    FClockTimer->SetEnabled(value);
    Paint();
}

void TClock::SetNumbering(bool value) {
    FNumbering = value;
    Paint();
}

void TClock::SetInnerNumber(bool value) {
    FInnerNumber = value;
    Paint();
}

void TClock::SetShowSecondArm(bool value) {
    FShowSecondArm = value;
    Paint();
}

void TClock::SetBack(const TBitmap& picture) {
    FBack->Assign(picture);
    Paint();
}

void TClock::SetBackArrange(TClockBackArrange value) {
    FBackArrange = value;
    Paint();
}

// The clock's own colour comes first, then the parent's. The parent is asked on each call, so a
// change there shows when the face is next drawn, and DialKeyFor notices it too.
TColor TClock::Color() const {
    if (FColor)
        return *FColor;
    // A form and most controls are drawn in the button-face colour unless told otherwise.
    const QVariant parentColor = parentWidget() ? parentWidget()->property("Color") : QVariant();
    return parentColor.isValid() ? static_cast<TColor>(parentColor.toInt()) : clBtnFace;
}

void TClock::SetColor(TColor value) {
    FColor = value;
    Paint();
}

TFont TClock::Font() const {
    return TFont{font(), FFontColor};
}

void TClock::SetFont(const TFont& value) {
    setFont(value.Font);
    FFontColor = value.Color;
    Paint();
}

// The setters store their value before Paint gets here, so on a clock without a parent the value
// is kept although the call throws.
void TClock::RequireParent() const {
    if (!parentWidget())
        throw EInvalidOperation(TClock::tr("ｺﾝﾄﾛｰﾙ '%1' は親ｳｨﾝﾄﾞｳを持っていません").arg(Name()));
}

QImage& TClock::SurfaceForDrawing() {
    RequireParent();
    // The surface is replaced only when the size changes; the fill is needed because a new QImage
    // starts with undefined pixels.
    if (FSurface.size() != size()) {
        FSurface = QImage(size(), QImage::Format_RGB32);
        FSurface.fill(ToQColor(Color()));
    }
    return FSurface;
}

// A widget can count as visible and still have no region to paint, for instance when its parent
// clips it away.
bool TClock::OnScreen() const {
    return isVisible() && !visibleRegion().isEmpty();
}

// The face is completed off screen and copied over in one step, so FSurface never holds half a
// face. The stale mark goes last: if drawing throws, the face is still due.
void TClock::DrawFace() {
    TBitmap offscreen;
    offscreen.SetWidth(width());
    offscreen.SetHeight(height());
    offscreen.Canvas().Font = Font();
    DrawClock(offscreen);
    Canvas().Draw(0, 0, offscreen);
    FFaceStale = false;
}

// Draws a stale face from the stored time, without reading the clock or changing the hint as Paint
// would. Without a parent the surface is returned as it is, which may be a null image.
const QImage& TClock::Surface() {
    if (FFaceStale && parentWidget())
        DrawFace();
    return FSurface;
}

void TClock::Paint() {
    if (FAutoUpdate) {
        // One reading serves the face and, through ReadAt, whatever else the tick shows.
        FReadAt = Now();
        const TimeParts now = DecodeTime(FReadAt);
        FHour = now.Hour;
        FMin = now.Min;
        FSec = now.Sec;
    }
    RequireParent();
    // Set even if nothing is drawn now, since this is what makes paintEvent or Surface catch up.
    FFaceStale = true;
    if (FInPaintEvent || OnScreen()) {
        DrawFace();
        // Within paintEvent the new surface is about to be shown anyway, so no further repaint is
        // asked for.
        if (!FInPaintEvent)
            update();
    }
    // Reached for an unseen face too, so the hint keeps up with the time.
    SetHint(TimeToStr(Time()));
}

void TClock::paintEvent(QPaintEvent*) {
    // A face drawn by this second's Paint is shown as it is; one left undrawn while the clock
    // could not be seen is brought up to the current time first.
    if (FFaceStale) {
        // Makes Paint draw even if OnScreen says no, and keeps it from asking for another repaint.
        FInPaintEvent = true;
        // Qt does not support exceptions leaving an event handler, so they are handed to the
        // application here. The flag is then still cleared, and the previous surface, if there is
        // one, is shown.
        try {
            Paint();
        } catch (const std::exception& error) {
            Application().HandleException(error);
        }
        FInPaintEvent = false;
    }
    if (!FSurface.isNull())
        QPainter(this).drawImage(0, 0, FSurface);
}

// Only marks the face; the paint event that follows draws it at the new size.
void TClock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FFaceStale = true;
}

// An inherited font or palette changes the face; Qt repaints the clock after either.
void TClock::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        FFaceStale = true;
}

// Paint comes first, so that the handler receives the very time the face now shows.
void TClock::TimerTick(TTimer*) {
    Paint();
    if (FAutoUpdate)
        DoClockTime();
}

void TClock::DoClockTime() {
    if (FOnClockTime)
        FOnClockTime(this, FHour, FMin, FSec);
}

// Holds what the look of the dial depends on; a new setting that DrawDial uses must be added here,
// or an outdated dial would be reused. Colours are resolved first, so a changed system colour
// gives a different key. The font is read from the bitmap's canvas and must be set there
// beforehand, as DrawFace does.
TClock::DialKey TClock::DialKeyFor(TBitmap& bitmap) const {
    const TFont& font = bitmap.Canvas().Font;
    return {bitmap.Width(),
            bitmap.Height(),
            FMargin,
            ToQColor(Color()).rgba(),
            ToQColor(FDotColor).rgba(),
            FNumbering,
            FInnerNumber,
            font.Font,
            ToQColor(font.Color).rgba(),
            !FBack->Empty(),
            FBack->Empty() ? 0 : FBack->Image().cacheKey(),
            FBackArrange};
}

void TClock::DrawClock(TBitmap& bitmap) {
    DrawClockAt(bitmap, FSec);
}

void TClock::DrawClockAt(TBitmap& bitmap, uint16_t sec) {
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const TPoint centre{w / 2, h / 2};
    // The helpers below read both radii from these fields, so they must be set before anything is
    // drawn. A height of 150 with a margin of 10 gives 65.
    FRadiusY = h / 2 - FMargin;
    FRadiusX = w / 2 - FMargin;
    // A bitmap without pixels is drawn on directly and takes up no slot among the kept dials.
    if (bitmap.Image().isNull()) {
        DrawDial(bitmap, centre);
        DrawHourAndMinuteHands(bitmap, centre);
        if (FShowSecondArm)
            DrawSecondHand(bitmap, SecondHandLine(centre, sec));
    } else {
        KeptDial& dial = KeptDialFor(bitmap, centre);
        const HandsKey hands{FHour, FMin, FArmColor, FLongArmWidth, FShortArmWidth};
        // While auto update runs this holds for the rest of a minute once its hands are drawn,
        // leaving one image to load and one line to draw.
        if (dial.Hands == hands) {
            bitmap.LoadFromImage(dial.WithHands);
        } else {
            // The same operations on the same pixels as drawing the whole face give the same
            // pixels, so the second hand, drawn last, can go on a copy of this.
            bitmap.LoadFromImage(dial.Image);
            DrawHourAndMinuteHands(bitmap, centre);
            dial.Hands = hands;
            // Must be taken before the second hand goes on, or that hand would remain in the kept
            // picture beside the later ones.
            dial.WithHands = bitmap.Image();
        }
        if (FShowSecondArm)
            DrawSecondHand(bitmap, KeptSecondHandLine(dial, centre, sec));
    }
}

// The dial drawn for this picture's size and the current settings; bitmap shares its pixels, and
// drawing on it copies them.
TClock::KeptDial& TClock::KeptDialFor(TBitmap& bitmap, TPoint centre) {
    const DialKey key = DialKeyFor(bitmap);
    const auto kept = std::find_if(FDials.begin(), FDials.end(),
                                   [&](const auto& dial) { return dial && dial->Key == key; });
    if (kept != FDials.end()) {
        bitmap.LoadFromImage((*kept)->Image);
        return **kept;
    }
    DrawDial(bitmap, centre);
    // Slots are filled in turn, so once they are full the dial stored longest ago gives way,
    // however recently it was used. The returned reference is good until its slot is filled again.
    std::optional<KeptDial>& slot = FDials[FNextDial];
    FNextDial = (FNextDial + 1) % FDials.size();
    // Starts without hands, which DrawClockAt then adds, and without second-hand lines, as those
    // depend on the size and margin in the key.
    slot = KeptDial{key, bitmap.Image(), std::nullopt, QImage(), {}};
    return *slot;
}

void TClock::DrawDial(TBitmap& bitmap, TPoint centre) {
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = Color();
    canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    if (!FBack->Empty())
        DrawBack(bitmap);
    // Position 15 gets the number 3 and a dot of radius 3, position 20 the number 4 and radius 2,
    // position 21 just radius 1. The dot comes after its number and so lies on top.
    for (int32_t i = 0; i < 60; ++i) {
        const TPoint dial = DialPoint(centre, FRadiusX, FRadiusY, i);
        int d = 1;
        if (i % 5 == 0) {
            if (FNumbering)
                DrawNumber(bitmap, dial, static_cast<uint16_t>(i / 5));
            d = i % 15 == 0 ? 3 : 2;
        }
        DrawDot(bitmap, dial, d);
    }
}

void TClock::DrawDot(TBitmap& bitmap, TPoint dialPoint, int d) {
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = FDotColor;
    canvas.Brush.Color = FDotColor;
    canvas.Pen.Width = 1;
    canvas.Ellipse(dialPoint.X - d, dialPoint.Y - d, dialPoint.X + d, dialPoint.Y + d);
}

void TClock::DrawBack(TBitmap& bitmap) {
    const int bw = FBack->Width();
    const int bh = FBack->Height();
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (FBackArrange == cbaCenter) {
        // A picture larger than the face gets a negative offset and is cropped on both sides: 300
        // wide on 150 starts at -75.
        bitmap.Canvas().Draw((w - bw) / 2, (h - bh) / 2, *FBack);
        return;
    }
    // A picture with no extent can't be tiled: it would never advance.
    if (bw <= 0 || bh <= 0)
        return;
    // Tiles start at the top left corner, and those at the right and bottom are cut off by the
    // edge.
    for (int y = 0; y < h; y += bh)
        for (int x = 0; x < w; x += bw)
            bitmap.Canvas().Draw(x, y, *FBack);
}

void TClock::DrawNumber(TBitmap& bitmap, TPoint dialPoint, uint16_t number) {
    TCanvas& canvas = bitmap.Canvas();
    if (number == 0)
        number = 12;
    const QString text = QString::number(number);
    const int w = canvas.TextWidth(text);
    const int h = canvas.TextHeight(text);
    // A width of 13 is halved to 6 and one of 15 to 8, by the rounding to even.
    const int hw = RoundHalfEven(static_cast<Extended>(w) / 2);
    const int hh = RoundHalfEven(static_cast<Extended>(h) / 2);
    const NumberPlace place = PlaceNumber(number, FInnerNumber, dialPoint, w, h, hw, hh);
    canvas.DrawText(text, {place.left, place.top, place.left + w, place.top + h}, place.flags);
}

void TClock::DrawHand(TCanvas& canvas, const THandLine& line, TColor color, int32_t width) {
    canvas.Pen.Color = color;
    canvas.Pen.Width = width;
    canvas.MoveTo(line.Tail.X, line.Tail.Y);
    canvas.LineTo(line.Tip.X, line.Tip.Y);
}

// The minute hand is drawn second and so covers the hour hand where they cross. It moves by whole
// minutes, while the hour hand creeps on with them.
void TClock::DrawHourAndMinuteHands(TBitmap& bitmap, TPoint centre) {
    TCanvas& canvas = bitmap.Canvas();
    const THandLengths lengths = HandLengths(FRadiusX, FRadiusY);
    DrawHand(canvas, HandLine(centre, lengths.Hour, HourHandAngle(FHour, FMin)), FArmColor,
             FShortArmWidth);
    DrawHand(canvas, HandLine(centre, lengths.Minute, DialAngle(FMin)), FArmColor, FLongArmWidth);
}

THandLine TClock::SecondHandLine(TPoint centre, uint16_t sec) const {
    return HandLine(centre, HandLengths(FRadiusX, FRadiusY).Second, DialAngle(sec));
}

THandLine TClock::KeptSecondHandLine(KeptDial& dial, TPoint centre, uint16_t sec) const {
    // A second set past 59 by hand is drawn where it points but not kept.
    if (sec >= dial.SecondHands.size())
        return SecondHandLine(centre, sec);
    // The end points are fixed for a given dial and second, so the sines and cosines are worked
    // out once and then reused.
    std::optional<THandLine>& line = dial.SecondHands[sec];
    if (!line)
        line = SecondHandLine(centre, sec);
    return *line;
}

// Colour and width are fixed, so neither needs a place in the keys of the kept images.
void TClock::DrawSecondHand(TBitmap& bitmap, const THandLine& line) {
    DrawHand(bitmap.Canvas(), line, clRed, 1);
}
