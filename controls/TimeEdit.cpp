#include "controls/TimeEdit.h"

#include "platform/rtl/Convert.h"
#include "platform/widgets/SingleLine.h"

#include <algorithm>

namespace {

// Quoted colons: the text always splits at ":" again, whatever the locale's time separator.
const QString TimeFormat = QStringLiteral(R"(hh":"mm":"ss)");

// The first field of text up to its first ":" (all of it when there is none), as the low 16 bits
// of its number; text keeps what follows that ":".
uint16_t TakeField(QString& text) {
    const qsizetype colon = text.indexOf(u':');
    const qsizetype end = colon < 0 ? text.size() : colon;
    const int32_t value = platform::StrToIntDef(text.left(end), 0);
    text = text.mid(end + 1);
    return static_cast<uint16_t>(value);
}

} // namespace

TTimeEdit::TTimeEdit(platform::Component* owner, QWidget* parent)
    : QLineEdit(parent), platform::Component(owner) {
    platform::KeepSingleLine(*this);
    setText(platform::FormatDateTime(TimeFormat, platform::EncodeTime(0, 0, 0, 0)));
    QFont fixedPitch = font();
    fixedPitch.setFamily(QStringLiteral("ＭＳ ゴシック"));
    setFont(fixedPitch);
}

void TTimeEdit::DisplayTime() {
    const platform::TimeParts parts = platform::DecodeTime(TimeValue);
    FTmHour = parts.Hour;
    FTmMin = parts.Min;
    FTmSec = parts.Sec;
    FTmSecM = parts.MSec;
    setText(platform::FormatDateTime(TimeFormat, TimeValue));
}

void TTimeEdit::CommitText() {
    QString rest = platform::Trim(text());
    FTmHour = TakeField(rest);
    FTmMin = TakeField(rest);
    FTmSec = TakeField(rest);
    FTmSecM = 0;
    if (FAutoAdvance)
        CarryFields(FTmHour, FTmMin, FTmSec, FTmSecM);
    else
        ClampFields(FTmHour, FTmMin, FTmSec, FTmSecM);
    TimeValue = platform::EncodeTime(FTmHour, FTmMin, FTmSec, FTmSecM);
    if (FAutoUpDate)
        setText(platform::FormatDateTime(TimeFormat, TimeValue));
}

void TTimeEdit::ClampFields(uint16_t& hour, uint16_t& minute, uint16_t& second,
                            uint16_t& millisecond) {
    hour = std::min<uint16_t>(hour, 23);
    minute = std::min<uint16_t>(minute, 59);
    second = std::min<uint16_t>(second, 59);
    millisecond = std::min<uint16_t>(millisecond, 999);
}

void TTimeEdit::CarryFields(uint16_t& hour, uint16_t& minute, uint16_t& second,
                            uint16_t& millisecond) {
    // Each field takes only the overflow of the field below it as it came in; an overflow this
    // step makes is not passed on.
    const int h = hour, m = minute, s = second, ms = millisecond;
    hour = static_cast<uint16_t>((h + m / 60) % 24);
    minute = static_cast<uint16_t>((m + s / 60) % 60);
    second = static_cast<uint16_t>((s + ms / 1000) % 60);
    millisecond = static_cast<uint16_t>(ms % 1000);
}
