// Renders one clock face to a PNG of exactly the given size, unscaled.
#include "clock/Clock.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <cstdio>

using namespace platform;

namespace {

// Ends the process, so callers need no return after it; being noreturn also lets ParseColor and
// ParseInt go on as if the value were good. Exit status 2 stands for every failure reported here.
[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "dorrik-face: %s\n", qPrintable(message));
    std::exit(2);
}

TColor ParseColor(const QString& text) {
    const QColor color(text);
    // QColor alone also takes names and short forms: "red" is a valid QColor but fails the
    // pattern, while "#FF8000" passes both tests.
    if (!QRegularExpression(QStringLiteral("^#[0-9A-Fa-f]{6}$")).match(text).hasMatch() ||
        !color.isValid())
        Fail(QStringLiteral("'%1' is not a colour of the form #RRGGBB").arg(text));
    return FromQColor(color);
}

int ParseInt(const QString& text, const QString& what) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // Empty text, "4px" and a number too large for an int all leave ok false. A negative number
    // passes, so a limit on the sign has to come from the caller.
    if (!ok)
        Fail(QStringLiteral("%1 '%2' is not a whole number").arg(what, text));
    return value;
}

// Sets a property whose setter repaints the control. A time part out of the day's range can't
// be turned into the time text, but it is stored and drawn all the same.
template <typename Setter> void Apply(Setter setter) {
    // Only EConvertError is swallowed; any other exception still leaves through here.
    try {
        setter();
    } catch (const EConvertError&) {
    }
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin while it is constructed.
    // Unset or empty becomes "offscreen", so no display is needed; a value already given is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders one clock face to a PNG file."));
    parser.addHelpOption();
    const QCommandLineOption size(QStringLiteral("size"), "Picture size.", "WxH", "150x150");
    const QCommandLineOption margin(QStringLiteral("margin"), "Dial margin in pixels.", "N", "10");
    const QCommandLineOption time(QStringLiteral("time"), "Time drawn.", "H:M:S", "10:10:30");
    const QCommandLineOption color(QStringLiteral("color"), "Background.", "#RRGGBB", "#FFFFFF");
    const QCommandLineOption armColor(QStringLiteral("arm-color"), "Hour and minute hands.",
                                      "#RRGGBB", "#000000");
    const QCommandLineOption dotColor(QStringLiteral("dot-color"), "Dial dots.", "#RRGGBB",
                                      "#000000");
    const QCommandLineOption longWidth(QStringLiteral("long-width"), "Minute hand width.", "N",
                                       "4");
    const QCommandLineOption shortWidth(QStringLiteral("short-width"), "Hour hand width.", "N",
                                        "6");
    const QCommandLineOption noNumbers(QStringLiteral("no-numbers"), "Leave out the numbers.");
    const QCommandLineOption outerNumbers(QStringLiteral("outer-numbers"),
                                          "Numbers outside the dial.");
    const QCommandLineOption noSecond(QStringLiteral("no-second-hand"),
                                      "Leave out the second hand.");
    const QCommandLineOption back(QStringLiteral("back"), "Back picture.", "FILE");
    const QCommandLineOption arrange(QStringLiteral("back-arrange"), "tile or center.", "MODE",
                                     "tile");
    const QCommandLineOption output(QStringLiteral("o"), "Output PNG file (required).", "FILE");
    parser.addOptions({size, margin, time, color, armColor, dotColor, longWidth, shortWidth,
                       noNumbers, outerNumbers, noSecond, back, arrange, output});
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // options declared above.
    parser.process(application);

    // This option has no default, so its presence is checked; the others either fall back to the
    // defaults given above or count as absent.
    if (!parser.isSet(output))
        Fail(QStringLiteral("-o FILE is required"));
    // The anchors refuse anything around the two numbers, and \d leaves out signs. ParseInt can
    // later fail on these groups only for a number too large for an int.
    const auto sizeMatch =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(parser.value(size));
    if (!sizeMatch.hasMatch())
        Fail(QStringLiteral("--size takes WxH, such as 150x150"));
    const auto timeMatch =
        QRegularExpression(QStringLiteral("^(\\d+):(\\d+):(\\d+)$")).match(parser.value(time));
    if (!timeMatch.hasMatch())
        Fail(QStringLiteral("--time takes H:M:S, such as 10:10:30"));
    const QString arrangeText = parser.value(arrange);
    if (arrangeText != "tile" && arrangeText != "center")
        Fail(QStringLiteral("--back-arrange takes tile or center"));

    // Declared before clock so that it is destroyed after it: the clock then leaves its parent
    // first, and the parent does not try to delete a child that lives on the stack.
    QWidget host;
    TClock clock(nullptr, &host);
    clock.SetAutoUpdate(false);
    clock.SetColor(ParseColor(parser.value(color)));
    clock.SetArmColor(ParseColor(parser.value(armColor)));
    clock.SetDotColor(ParseColor(parser.value(dotColor)));
    clock.SetMargin(ParseInt(parser.value(margin), "--margin"));
    clock.SetLongArmWidth(ParseInt(parser.value(longWidth), "--long-width"));
    clock.SetShortArmWidth(ParseInt(parser.value(shortWidth), "--short-width"));
    clock.SetNumbering(!parser.isSet(noNumbers));
    clock.SetInnerNumber(!parser.isSet(outerNumbers));
    clock.SetShowSecondArm(!parser.isSet(noSecond));
    // The check above has left only two texts, so whatever is not "center" is "tile".
    clock.SetBackArrange(arrangeText == "center" ? cbaCenter : cbaTile);
    if (parser.isSet(back)) {
        const QImage image(parser.value(back));
        if (image.isNull())
            Fail(QStringLiteral("cannot read the picture '%1'").arg(parser.value(back)));
        TBitmap picture;
        picture.LoadFromImage(image);
        clock.SetBack(picture);
    }
    // Groups count from 1, as group 0 is the whole match: 10:10:30 gives 10, 10 and 30. The
    // pattern sets no upper limit, so an hour of 25 gets as far as the setter.
    const auto part = [&](int group) {
        return static_cast<uint16_t>(ParseInt(timeMatch.captured(group), "--time"));
    };
    // Each part has its own Apply, so one that throws does not keep the later ones from being set:
    // with 25:10:30 the minute and second setters still run after the hour's exception.
    Apply([&] { clock.SetHour(part(1)); });
    Apply([&] { clock.SetMin(part(2)); });
    Apply([&] { clock.SetSec(part(3)); });

    TBitmap face;
    // The requested size goes to the bitmap and not to the control, so the face is drawn straight
    // at its final pixels.
    face.SetWidth(ParseInt(sizeMatch.captured(1), "width"));
    face.SetHeight(ParseInt(sizeMatch.captured(2), "height"));
    face.Canvas().Font = clock.Font();
    clock.DrawClock(face);
    // The format is named outright, so the output is a PNG whatever extension the file name has.
    if (!face.Image().save(parser.value(output), "PNG"))
        Fail(QStringLiteral("cannot write '%1'").arg(parser.value(output)));
    return 0;
}
