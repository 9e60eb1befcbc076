#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>

namespace platform {

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;
using TTime = TDateTime;

inline constexpr int64_t MSecsPerDay = 86400000;

struct TimeParts {
    uint16_t Hour = 0;
    uint16_t Min = 0;
    uint16_t Sec = 0;
    uint16_t MSec = 0;
};

// Raises EConvertError when a part is out of range (hour 0-23, min/sec 0-59, ms 0-999).
TDateTime EncodeTime(unsigned hour, unsigned min, unsigned sec, unsigned msec);
// Rounds to the nearest millisecond (a half to even) and drops the date part.
TimeParts DecodeTime(TDateTime value);

TDateTime EncodeDate(int year, int month, int day);
TDateTime DateTimeFromQt(const QDateTime& dateTime);
QDateTime DateTimeToQt(TDateTime value);

// The one clock of the program; tests replace it to choose and step the time.
using TimeSourceFn = std::function<QDateTime()>;
void SetTimeSource(TimeSourceFn source);
void ResetTimeSource();
QDateTime CurrentDateTime();
// The same clock's reading in milliseconds since the epoch, cheap to take from any thread.
int64_t CurrentMSecsSinceEpoch();

TDateTime Now();
// The time of day part of Now.
TTime Time();

// Milliseconds on a clock that runs steadily forward whatever the wall clock does (set by hand,
// synchronised, summer time): durations are measured on it. Tests replace it.
using ElapsedSourceFn = std::function<int64_t()>;
void SetElapsedSource(ElapsedSourceFn source);
void ResetElapsedSource();
int64_t ElapsedMSecs();

// What the formatting routines take from the locale.
struct FormatSettings {
    QChar DateSeparator = '/';
    QChar TimeSeparator = ':';
    QString ShortDayNames[7]; // Sunday first
    bool LongTimeLeadingZero = true;
    bool TwelveHour = false;
    bool AmPmFirst = false;
    QString AmText;
    QString PmText;

    static FormatSettings FromLocale(const QLocale& locale);
};

// The settings every formatting call uses; start-up and tests choose the locale.
FormatSettings& DefaultFormatSettings();
void UseLocale(const QLocale& locale);

// Specifiers: yyyy, mm (month, or minutes after an hour), dd, ddd and aaa (abbreviated
// weekday), hh, nn, ss, "/" and ":" (locale separators); anything else is copied.
QString FormatDateTime(const QString& format, TDateTime value);
// The locale's long time format: hour (leading zero if the locale has one), minutes, seconds,
// and the AM/PM marker on a 12-hour locale.
QString TimeToStr(TTime value);

} // namespace platform
