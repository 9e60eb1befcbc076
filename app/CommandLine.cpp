/*
 * Answers the command line before the program proper starts, and picks the Qt platform for a
 * Wayland session. The arguments are parsed without an application object; a refusal is looked for
 * first, then an ending option, and only the latter gets a short-lived QCoreApplication to run
 * under. Parse must come first, as Refusal, Ends and Ending all read what it left in the shared
 * parser. A result without a value means that the program goes on to start.
 */
#include "app/CommandLine.h"

#include "app/Autostart.h"
#include "platform/rtl/Paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// Everything that prints goes to one of the standard streams in the locale's encoding.
void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The options every Qt program takes (QGuiApplication's and QApplication's), the application
// object's to act on; those with a value name it.
struct QtOption {
    const char* name;
    // Null for a switch that takes no value.
    const char* value;
};
// An option Qt takes but this table lacks would be unknown to the parser, and Refusal would end
// the program with status 2.
constexpr QtOption QtOptions[] = {{"platform", "platformName[:options]"},
                                  {"platformpluginpath", "path"},
                                  {"platformtheme", "platformTheme"},
                                  {"plugin", "plugin"},
                                  {"qwindowgeometry", "geometry"},
                                  {"qwindowicon", "icon"},
                                  {"qwindowtitle", "title"},
                                  {"session", "session"},
                                  {"display", "hostname:screen_number"},
                                  {"geometry", "geometry"},
                                  {"style", "style"},
                                  {"stylesheet", "stylesheet"},
                                  {"qmljsdebugger", "port"},
                                  {"reverse", nullptr},
                                  {"widgetcount", nullptr}};

class Options {
public:
    Options() {
        FParser.setApplicationDescription(QCoreApplication::translate(
            "CommandLine", "An analogue clock in the notification area.\n"
                           "Qt's own options (-platform, -style, -reverse, ...) work too."));
        // By default the parser reads a single dash as a bundle of one-letter options, so
        // -platform would be taken as -p, -l, -a and so on.
        FParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // Declared after the parser, these members are still initialised before this body runs.
        FParser.addOptions({FHelp, FVersion, FAutostart});
        for (const QtOption& qt : QtOptions) {
            QCommandLineOption option(QString::fromLatin1(qt.name));
            // The value name is what makes the parser expect a value: with it, "-style fusion"
            // takes both words; without it, "fusion" would be left over as an unexpected argument.
            if (qt.value)
                option.setValueName(QString::fromLatin1(qt.value));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            FParser.addOption(option);
        }
    }

    // An unknown option, or one that lacks its value, leaves an error text for Refusal.
    void Parse(const QStringList& arguments) { FParser.parse(arguments); }

    bool Ends() const {
        return FParser.isSet(FHelp) || FParser.isSet(FVersion) || FParser.isSet(FAutostart);
    }

    // Carries out the ending option; needs the application object.
    std::optional<int> Ending() const {
        // The order decides when several are given: "--autostart on --help" prints the help and
        // leaves the autostart entry alone.
        if (FParser.isSet(FHelp)) {
            Print(stdout, FParser.helpText());
            return 0;
        }
        if (FParser.isSet(FVersion)) {
            Print(stdout, QStringLiteral("Dorrik %1\n").arg(QStringLiteral(DORRIK_VERSION)));
            return 0;
        }
        if (FParser.isSet(FAutostart))
            return Autostart(FParser.value(FAutostart));
        return std::nullopt;
    }

    // Parse errors come before stray arguments, and only the first stray one is named.
    std::optional<int> Refusal() const {
        if (!FParser.errorText().isEmpty())
            return Refuse(FParser.errorText());
        if (!FParser.positionalArguments().isEmpty())
            return Refuse(QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.")
                              .arg(FParser.positionalArguments().constFirst()));
        return std::nullopt;
    }

private:
    // Status 2 marks a usage error, apart from the 1 of an autostart change that failed.
    static int Refuse(const QString& error) {
        Print(stderr, QCoreApplication::translate(
                          "CommandLine", "Dorrik: %1\nTry 'Dorrik --help' for more information.\n")
                          .arg(error));
        return 2;
    }

    // The match is exact, so "ON" is refused with status 2 and no entry is touched.
    static int Autostart(const QString& value) {
        if (value != QStringLiteral("on") && value != QStringLiteral("off"))
            return Refuse(QCoreApplication::translate("CommandLine",
                                                      "--autostart takes 'on' or 'off', not '%1'.")
                              .arg(value));
        const AutostartResult result =
            SetAutostart(value == QStringLiteral("on"), platform::ExeName());
        Print(result.Done ? stdout : stderr, result.Message + u'\n');
        return result.Done ? 0 : 1;
    }

    QCommandLineParser FParser;
    const QCommandLineOption FHelp{
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("CommandLine", "Show this help and end.")};
    const QCommandLineOption FVersion{
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("CommandLine", "Show the version and end.")};
    const QCommandLineOption FAutostart{
        QStringLiteral("autostart"),
        QCoreApplication::translate(
            "CommandLine", "Start Dorrik with the session (on) or no longer (off), then end."),
        QStringLiteral("on|off")};
};

} // namespace

std::optional<int> RunEndingOption(int argc, char** argv) {
    // The program's name at index 0 stays in the list, because the parser skips the first element.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    Options options;
    options.Parse(arguments);
    // Checked before the ending options, so "--help --bogus" is refused instead of showing the
    // help.
    if (const std::optional<int> refused = options.Refusal())
        return refused;
    // Returning before the application object is made leaves the caller free to create its own.
    if (!options.Ends())
        return std::nullopt;
    // Help names the program and autostart finds its path through the application object.
    QCoreApplication application(argc, argv);
    return options.Ending();
}

std::optional<QByteArray> SessionPlatform(const QStringList& arguments,
                                          const std::function<QByteArray(const char*)>& variable) {
    const bool chosen = !variable("QT_QPA_PLATFORM").isEmpty() ||
                        arguments.contains(QStringLiteral("-platform")) ||
                        arguments.contains(QStringLiteral("--platform"));
    // An empty variable counts as unset.
    if (chosen || variable("WAYLAND_DISPLAY").isEmpty())
        return std::nullopt;
    // Qt tries the names in order, so xcb is added only where there is an X display: with DISPLAY
    // ":0" the result is "wayland;xcb", with it empty just "wayland".
    return variable("DISPLAY").isEmpty() ? QByteArrayLiteral("wayland")
                                         : QByteArrayLiteral("wayland;xcb");
}
