/*
 * Converts between day-number values, calendar fields and locale-shaped text, and supplies the
 * wall clock and the elapsed-time clock. Encoding adds the days counted from DayZero to a fraction
 * of a day made from milliseconds; decoding splits the value at its floor and turns the fraction
 * back into fields. Now and Time read through CurrentDateTime, which asks the source in a slot and
 * falls back to Qt's clock when that slot is empty. FormatDateTime and TimeToStr share one
 * settings object, which UseLocale refills, so a new locale shows from the next call on.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <chrono>
#include <cmath>

namespace platform {

namespace {

// Day 0 of the count: 1900-01-01 is 2, and earlier dates are negative.
const QDate DayZero(1899, 12, 30);

// Built on first use, so a call made during static initialisation still finds it. Nothing here
// locks the slot, so a source has to be in place before other threads read the clock.
TimeSourceFn& TimeSourceSlot() {
    static TimeSourceFn source;
    return source;
}

ElapsedSourceFn& ElapsedSourceSlot() {
    static ElapsedSourceFn source;
    return source;
}

// Appends the number, given at least two digits (a leading zero) when two is set. The tip and the
// time text are formatted every second, so the usual numbers are appended digit by digit.
void AppendNumber(QString& out, int value, bool two) {
    if (value >= 0 && value < 100 && (two || value < 10)) {
        if (two || value >= 10)
            out += QChar(u'0' + value / 10);
        out += QChar(u'0' + value % 10);
        return;
    }
    // Numbers of two or more digits without padding, such as hour 12 for a single h, and numbers
    // from 100 up come this way.
    const QString digits = QString::number(value);
    out += two ? digits.rightJustified(2, '0') : digits;
}

// The calendar date and the time of day a value stands for, as they are written: no time zone
// moves them.
struct DateAndTime {
    QDate Date;
    QTime Time;
};

// Flooring keeps the fraction at zero or above for days before DayZero too: -0.25 splits into day
// -1 and 0.75, which is 1899-12-29 18:00, the same pair DateTimeFromQt adds up.
DateAndTime SplitDateTime(TDateTime value) {
    const double days = std::floor(value);
    const TimeParts parts = DecodeTime(value - days);
    return {DayZero.addDays(static_cast<qint64>(days)),
            QTime(parts.Hour, parts.Min, parts.Sec, parts.MSec)};
}

// The format's letters are ASCII ones; no other character lowers to one of them.
char16_t AsciiLower(QChar c) {
    const char16_t code = c.unicode();
    return code >= u'A' && code <= u'Z' ? static_cast<char16_t>(code + (u'a' - u'A')) : code;
}

// Length of the run of the same letter (case-insensitive) starting at pos.
qsizetype RunLength(const QString& text, qsizetype pos) {
    // pos must lie inside the text, as the letter is read before any bounds check.
    const char16_t letter = AsciiLower(text[pos]);
    qsizetype end = pos;
    while (end < text.size() && AsciiLower(text[end]) == letter)
        ++end;
    return end - pos;
}

// This list has to match the cases of the switch in FormatDateTime: a letter only here would
// vanish from the output, and one only there would be copied as plain text.
bool IsFieldLetter(char16_t lower) {
    switch (lower) {
    case u'y':
    case u'm':
    case u'd':
    case u'a':
    case u'h':
    case u'n':
    case u's':
        return true;
    default:
        return false;
    }
}

} // namespace

TDateTime EncodeTime(unsigned hour, unsigned min, unsigned sec, unsigned msec) {
    if (hour > 23 || min > 59 || sec > 59 || msec > 999)
        throw EConvertError(
            QCoreApplication::translate("DateTime", "時刻に変換できない値が渡されました"));
    // Summed in 64-bit integers, so the only rounding is in the division: 18:00 gives 64800000 /
    // 86400000 = 0.75.
    const int64_t msecs =
        int64_t(hour) * 3600000 + int64_t(min) * 60000 + int64_t(sec) * 1000 + int64_t(msec);
    // The quotient is formed with a 64-bit significand, then rounded to double.
    return static_cast<double>(static_cast<long double>(msecs) /
                               static_cast<long double>(MSecsPerDay));
}

TimeParts DecodeTime(TDateTime value) {
    // nearbyintl rounds a half to the even neighbour in the default rounding mode.
    const long double scaled = std::nearbyint(static_cast<long double>(value) * MSecsPerDay);
    // Rounding comes before the remainder, so a value a hair below midnight wraps to 0 and Hour
    // never reaches 24. The remainder drops whole days: 2.75 leaves 64800000, which is 18:00. fabs
    // makes the fields of a negative value positive, so -0.25 passed directly reads as 06:00.
    const int64_t msecs = static_cast<int64_t>(std::fabs(std::fmod(scaled, MSecsPerDay)));
    TimeParts parts;
    parts.Hour = static_cast<uint16_t>(msecs / 3600000);
    parts.Min = static_cast<uint16_t>(msecs / 60000 % 60);
    parts.Sec = static_cast<uint16_t>(msecs / 1000 % 60);
    parts.MSec = static_cast<uint16_t>(msecs % 1000);
    return parts;
}

TDateTime EncodeDate(int year, int month, int day) {
    // QDate does the calendar check, so 30 February or month 13 raises the error instead of
    // rolling over.
    const QDate date(year, month, day);
    if (!date.isValid())
        throw EConvertError(
            QCoreApplication::translate("DateTime", "日付に変換できない値が渡されました"));
    return static_cast<double>(DayZero.daysTo(date));
}

TDateTime DateTimeFromQt(const QDateTime& dateTime) {
    // The fields are taken as the QDateTime shows them, in whatever zone it carries. An invalid
    // one raises EConvertError through EncodeDate.
    const QTime time = dateTime.time();
    return EncodeDate(dateTime.date().year(), dateTime.date().month(), dateTime.date().day()) +
           EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

QDateTime DateTimeToQt(TDateTime value) {
    const DateAndTime split = SplitDateTime(value);
    // Qt takes a date and time without a zone as local time.
    return QDateTime(split.Date, split.Time);
}

void SetTimeSource(TimeSourceFn source) {
    TimeSourceSlot() = std::move(source);
}

void ResetTimeSource() {
    TimeSourceSlot() = nullptr;
}

QDateTime CurrentDateTime() {
    const TimeSourceFn& source = TimeSourceSlot();
    return source ? source() : QDateTime::currentDateTime();
}

int64_t CurrentMSecsSinceEpoch() {
    const TimeSourceFn& source = TimeSourceSlot();
    // With no source set, the system clock is read directly, which spares the conversion to local
    // time that CurrentDateTime makes.
    return source ? source().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

TDateTime Now() {
    return DateTimeFromQt(CurrentDateTime());
}

TTime Time() {
    const QTime time = CurrentDateTime().time();
    return EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

void SetElapsedSource(ElapsedSourceFn source) {
    ElapsedSourceSlot() = std::move(source);
}

void ResetElapsedSource() {
    ElapsedSourceSlot() = nullptr;
}

int64_t ElapsedMSecs() {
    const ElapsedSourceFn& source = ElapsedSourceSlot();
    if (source)
        return source();
    // The starting point of steady_clock is arbitrary, so only the difference of two readings
    // means something.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FormatSettings FormatSettings::FromLocale(const QLocale& locale) {
    FormatSettings settings;
    // Takes the first character that is no letter, space or quote: "dd.MM.yy" gives ".". A format
    // made of letters and spaces alone gives the fallback.
    const auto firstSeparator = [](const QString& format, QChar fallback) {
        for (const QChar c : format)
            if (!c.isLetter() && !c.isSpace() && c != '\'')
                return c;
        return fallback;
    };
    settings.DateSeparator = firstSeparator(locale.dateFormat(QLocale::ShortFormat), '/');
    settings.TimeSeparator = firstSeparator(locale.timeFormat(QLocale::ShortFormat), ':');
    // Qt numbers the days from Monday = 1 to Sunday = 7, while the table starts with Sunday, so
    // index 0 asks for day 7. Readers use dayOfWeek() % 7 for the same reason.
    for (int day = 0; day < 7; ++day)
        settings.ShortDayNames[day] = locale.dayName(day == 0 ? 7 : day, QLocale::ShortFormat);
    const QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Plain case-blind searches: a pattern here would load the regular expression engine at start.
    const qsizetype hourPos = timeFormat.indexOf(u'h', 0, Qt::CaseInsensitive);
    // "HH:mm:ss" has a run of 2 and sets the leading zero; "h:mm:ss AP" has a run of 1 and does
    // not.
    settings.LongTimeLeadingZero = hourPos >= 0 && RunLength(timeFormat, hourPos) >= 2;
    const qsizetype markerPos = timeFormat.indexOf(QLatin1String("ap"), 0, Qt::CaseInsensitive);
    settings.TwelveHour = markerPos >= 0;
    settings.AmPmFirst = settings.TwelveHour && markerPos < hourPos;
    settings.AmText = locale.amText();
    settings.PmText = locale.pmText();
    return settings;
}

FormatSettings& DefaultFormatSettings() {
    // The default locale is read once, on the first call; a later QLocale::setDefault alone does
    // not change these settings.
    static FormatSettings settings = FormatSettings::FromLocale(QLocale());
    return settings;
}

void UseLocale(const QLocale& locale) {
    // Both steps are needed: the full weekday names come from QLocale() at each call, the rest
    // from the stored settings.
    QLocale::setDefault(locale);
    DefaultFormatSettings() = FormatSettings::FromLocale(locale);
}

QString FormatDateTime(const QString& format, TDateTime value) {
    const FormatSettings& settings = DefaultFormatSettings();
    const auto [date, time] = SplitDateTime(value);
    QString out;
    out.reserve(format.size() * 2);
    // True while the last field was an hour. Separators and quoted text leave it alone, so in
    // "hh:mm" the mm means minutes, while in "hh:nn mm" the n clears it and mm is the month.
    bool afterHour = false;
    for (qsizetype pos = 0; pos < format.size();) {
        const QChar c = format[pos];
        const char16_t lower = AsciiLower(c);
        if (c == '"' || c == '\'') {
            // Quoted text is copied without its quotes. When the closing quote is missing, the
            // rest of the format is taken as text and the loop ends.
            const qsizetype close = format.indexOf(c, pos + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            out += format.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            continue;
        }
        if (c == '/') {
            out += settings.DateSeparator;
            ++pos;
            continue;
        }
        if (c == ':') {
            out += settings.TimeSeparator;
            ++pos;
            continue;
        }
        if (!IsFieldLetter(lower)) {
            out += c;
            ++pos;
            continue;
        }
        const qsizetype run = RunLength(format, pos);
        const bool two = run >= 2;
        switch (lower) {
        case 'y':
            // Only a run of exactly two shortens the year: 2005 gives "05" for yy, but "2005" for
            // y or yyyy.
            if (two && run < 3)
                AppendNumber(out, date.year() % 100, true);
            else
                out += QString::number(date.year());
            break;
        case 'm': {
            const int number = afterHour ? time.minute() : date.month();
            AppendNumber(out, number, two);
            break;
        }
        case 'd':
            if (run >= 4)
                out += QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 3)
                out += settings.ShortDayNames[date.dayOfWeek() % 7];
            else
                AppendNumber(out, date.day(), two);
            break;
        case 'a':
            out += run >= 4 ? QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat)
                            : settings.ShortDayNames[date.dayOfWeek() % 7];
            break;
        case 'h':
            AppendNumber(out, time.hour(), two);
            break;
        case 'n':
            AppendNumber(out, time.minute(), two);
            break;
        case 's':
            AppendNumber(out, time.second(), two);
            break;
        }
        afterHour = lower == 'h';
        // Year and weekday runs are consumed whole. The other fields take at most two letters at a
        // time, so at 7 o'clock "hhh" writes "07" and then "7".
        pos += lower == 'y' || lower == 'd' || lower == 'a' ? run : std::min<qsizetype>(run, 2);
    }
    return out;
}

QString TimeToStr(TTime value) {
    const FormatSettings& settings = DefaultFormatSettings();
    const TimeParts parts = DecodeTime(value);
    int hour = parts.Hour;
    QString marker;
    if (settings.TwelveHour) {
        marker = hour < 12 ? settings.AmText : settings.PmText;
        // The 12-hour clock has no hour 0: 0 and 12 both show as 12, and 13 shows as 1. The marker
        // is chosen first, while the hour is still the 24-hour one.
        hour = hour % 12 == 0 ? 12 : hour % 12;
    }
    QString text;
    text.reserve(8);
    AppendNumber(text, hour, settings.LongTimeLeadingZero);
    text += settings.TimeSeparator;
    AppendNumber(text, parts.Min, true);
    text += settings.TimeSeparator;
    AppendNumber(text, parts.Sec, true);
    // The marker stays empty on a 24-hour locale, and then no stray space is added.
    if (!marker.isEmpty())
        text = settings.AmPmFirst ? marker + ' ' + text : text + ' ' + marker;
    return text;
}

} // namespace platform
