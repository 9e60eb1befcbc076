#pragma once

#include "platform/application/Timer.h"
#include "platform/component/Component.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/DateTime.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

enum TClockBackArrange : uint8_t { cbaTile = 0, cbaCenter = 1 };

using TClockTimeEvent =
    std::function<void(platform::Component* Sender, uint16_t Hour, uint16_t Min, uint16_t Sec)>;

// The direction of dial position i (0 is 12 o'clock, clockwise, 6 degrees apart), counter-clockwise
// from 3 o'clock in radians.
double DialAngle(int32_t position);
// Distance from the centre to the ellipse with half-axes rx and ry in direction angle, rounded.
int32_t DialRadius(double rx, double ry, double angle);

// Where dial position i stands on the ellipse with radii rx and ry around centre.
platform::TPoint DialPoint(platform::TPoint centre, int32_t rx, int32_t ry, int32_t position);

// A hand of the given length and angle: from its tail, 15 percent past the centre, to its tip.
struct THandLine {
    platform::TPoint Tail;
    platform::TPoint Tip;
    bool operator==(const THandLine&) const = default;
};
THandLine HandLine(platform::TPoint centre, int32_t length, double angle);
// The hour hand moves half a degree a minute; hours 13 and later draw like the hour less 12.
double HourHandAngle(uint16_t hour, uint16_t min);

// The lengths of the hour, minute and second hands for the smaller dial radius.
struct THandLengths {
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    bool operator==(const THandLengths&) const = default;
};
THandLengths HandLengths(int32_t radiusX, int32_t radiusY);

// An analog clock face. While AutoUpdate is on it samples the local time once a second, repaints,
// puts the time text into its Hint and fires OnClockTime.
class TClock : public QWidget, public platform::Component {
    Q_OBJECT
public:
    explicit TClock(platform::Component* owner, QWidget* parent = nullptr);
    ~TClock() override;

    uint16_t Hour() const { return FHour; }
    uint16_t Min() const { return FMin; }
    uint16_t Sec() const { return FSec; }
    void SetHour(uint16_t value) { SetTimePart(1, value); }
    void SetMin(uint16_t value) { SetTimePart(2, value); }
    void SetSec(uint16_t value) { SetTimePart(3, value); }
    // EncodeTime of the stored parts; raises the conversion error for an out-of-range part.
    platform::TTime Time() const;
    // The date and time the clock read last, while AutoUpdate is on: the moment it shows.
    platform::TDateTime ReadAt() const { return FReadAt; }
    void SetTime(platform::TTime value);

    int32_t Margin() const { return FMargin; }
    void SetMargin(int32_t value);
    bool AutoUpdate() const { return FAutoUpdate; }
    void SetAutoUpdate(bool value);
    bool Numbering() const { return FNumbering; }
    void SetNumbering(bool value);
    bool InnerNumber() const { return FInnerNumber; }
    void SetInnerNumber(bool value);
    bool ShowSecondArm() const { return FShowSecondArm; }
    void SetShowSecondArm(bool value);
    platform::TColor ArmColor() const { return FArmColor; }
    platform::TColor DotColor() const { return FDotColor; }
    void SetArmColor(platform::TColor value) { SetColorPart(1, value); }
    void SetDotColor(platform::TColor value) { SetColorPart(2, value); }
    int32_t LongArmWidth() const { return FLongArmWidth; }
    int32_t ShortArmWidth() const { return FShortArmWidth; }
    void SetLongArmWidth(int32_t value) { SetArmWidth(1, value); }
    void SetShortArmWidth(int32_t value) { SetArmWidth(2, value); }
    // The clock's own picture; SetBack copies the given one into it.
    platform::TBitmap& Back() { return *FBack; }
    void SetBack(const platform::TBitmap& picture);
    TClockBackArrange BackArrange() const { return FBackArrange; }
    void SetBackArrange(TClockBackArrange value);
    const TClockTimeEvent& OnClockTime() const { return FOnClockTime; }
    void SetOnClockTime(TClockTimeEvent handler) { FOnClockTime = std::move(handler); }

    // The face's background; until assigned, the colour of the widget the clock sits on.
    platform::TColor Color() const;
    void SetColor(platform::TColor value);
    // The numbers' font; until assigned, the font of the widget the clock sits on.
    platform::TFont Font() const;
    void SetFont(const platform::TFont& value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& value) { setToolTip(value); }

    int32_t RadiusX() const { return FRadiusX; }
    int32_t RadiusY() const { return FRadiusY; }
    const platform::TTimer& ClockTimer() const { return *FClockTimer; }
    platform::TTimer& ClockTimer() { return *FClockTimer; }

    // Samples the time when AutoUpdate is on and sets Hint to the time text. A clock that can be
    // seen is drawn now through an off-screen picture; one that cannot is drawn when it is shown
    // or its surface is read, so a hidden clock costs nothing per second.
    virtual void Paint();
    virtual void DoClockTime();
    void TimerTick(platform::TTimer* sender);
    // The whole face for the stored time, at the picture's size. The dial (background, picture,
    // numbers and dots) is drawn once for each size, margin, colour and font and kept, and so is
    // the dial with the hour and minute hands on it for the current minute; each second only the
    // second hand, drawn last, goes on a copy of that.
    void DrawClock(platform::TBitmap& bitmap);
    // The face with the stored hour and minute and the second hand at sec: what DrawClock draws
    // when that second of the minute comes.
    void DrawClockAt(platform::TBitmap& bitmap, uint16_t sec);

    // The control's surface; raises EInvalidOperation while the clock sits on no parent widget.
    platform::TCanvas& Canvas() { return FCanvas; }
    // The face as last painted; a face left undrawn while hidden is drawn first.
    const QImage& Surface();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The steps of DrawClock, in the order it takes them: each number just before its dial dot,
    // then the hands. The numbers and dots are drawn only when the kept dial no longer fits.
    virtual void DrawNumber(platform::TBitmap& bitmap, platform::TPoint dialPoint, uint16_t number);
    // The dot of one dial position, of half-size d.
    virtual void DrawDot(platform::TBitmap& bitmap, platform::TPoint dialPoint, int d);
    virtual void DrawHand(platform::TCanvas& canvas, const THandLine& line, platform::TColor color,
                          int32_t width);

private:
    void SetTimePart(int index, uint16_t value);
    void SetColorPart(int index, platform::TColor value);
    void SetArmWidth(int index, int32_t value);
    QImage& SurfaceForDrawing();
    void RequireParent() const;
    bool OnScreen() const;
    void DrawFace();

    // Everything the dial's pixels depend on; colours as drawn, so a changed system colour counts.
    struct DialKey {
        int Width;
        int Height;
        int32_t Margin;
        QRgb Color;
        QRgb DotColor;
        bool Numbering;
        bool InnerNumber;
        QFont Font;
        QRgb FontColor;
        bool HasBack;
        qint64 Back;
        TClockBackArrange BackArrange;
        bool operator==(const DialKey&) const = default;
    };
    // Everything the hour and minute hands' pixels depend on besides the dial.
    struct HandsKey {
        uint16_t Hour;
        uint16_t Min;
        platform::TColor ArmColor;
        int32_t LongArmWidth;
        int32_t ShortArmWidth;
        bool operator==(const HandsKey&) const = default;
    };
    struct KeptDial {
        DialKey Key;
        QImage Image;
        // The dial with the hour and minute hands these settings draw.
        std::optional<HandsKey> Hands;
        QImage WithHands;
        // The second hand at each second, worked out the first time it is drawn on this dial.
        std::array<std::optional<THandLine>, 60> SecondHands;
    };
    DialKey DialKeyFor(platform::TBitmap& bitmap) const;
    KeptDial& KeptDialFor(platform::TBitmap& bitmap, platform::TPoint centre);
    void DrawDial(platform::TBitmap& bitmap, platform::TPoint centre);
    void DrawBack(platform::TBitmap& bitmap);
    void DrawHourAndMinuteHands(platform::TBitmap& bitmap, platform::TPoint centre);
    void DrawSecondHand(platform::TBitmap& bitmap, const THandLine& line);
    THandLine SecondHandLine(platform::TPoint centre, uint16_t sec) const;
    THandLine KeptSecondHandLine(KeptDial& dial, platform::TPoint centre, uint16_t sec) const;

    platform::TTimer* FClockTimer;
    std::unique_ptr<platform::TBitmap> FBack;
    uint16_t FHour = 10;
    uint16_t FMin = 10;
    uint16_t FSec = 30;
    platform::TDateTime FReadAt = 0;
    int32_t FMargin = 10;
    bool FAutoUpdate = true;
    bool FNumbering = true;
    bool FInnerNumber = true;
    bool FShowSecondArm = true;
    platform::TColor FArmColor = platform::clBlack;
    platform::TColor FDotColor = platform::clBlack;
    int32_t FLongArmWidth = 4;
    int32_t FShortArmWidth = 6;
    TClockBackArrange FBackArrange = cbaTile;
    TClockTimeEvent FOnClockTime;
    std::optional<platform::TColor> FColor;
    platform::TColor FFontColor = platform::clWindowText;
    int32_t FRadiusX = 0;
    int32_t FRadiusY = 0;
    QImage FSurface;
    platform::TCanvas FCanvas;
    bool FInPaintEvent = false;
    // Set when the surface no longer shows the stored time and settings.
    bool FFaceStale = true;
    // The icon, at each of the sizes it is offered at, and the clock's own surface (drawn with
    // another font) each keep a dial.
    std::array<std::optional<KeptDial>, 8> FDials;
    size_t FNextDial = 0;
};
