/*
 * Converts numbers to text and back, and trims text or changes its case. Integers are parsed in
 * one place that reports failure as an empty optional; the callers turn that into an EConvertError
 * or a default value. Floating-point output passes through a decimal form of digits and exponent,
 * which is then laid out plainly or scientifically. Floating-point input is cut into digit runs by
 * a position moving through the text, then rebuilt in a fixed form for std::from_chars. The
 * decimal separator comes from the current default QLocale.
 */
#include "platform/rtl/Convert.h"

#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace platform {

namespace {

// ASCII digits alone count: HexValue subtracts '0' from what passes here, so digits of other
// scripts must not get through.
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

std::optional<int> HexValue(QChar c) {
    if (IsDigit(c))
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return std::nullopt;
}

qsizetype SkipSpaces(const QString& text, qsizetype pos) {
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    return pos;
}

// Digits from pos to the end in the given base, as long as the value stays within limit.
std::optional<uint64_t> ParseDigits(const QString& text, qsizetype pos, int base, uint64_t limit) {
    // A "$" or a sign with nothing after it ends here as no number.
    if (pos >= text.size())
        return std::nullopt;
    uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const std::optional<int> digit = HexValue(text[pos]);
        // HexValue knows A to F in any base, so this check is what refuses "1A" in base 10. A
        // blank is no digit either, so trailing spaces make an integer invalid.
        if (!digit || *digit >= base)
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(*digit);
        // Checking after each digit keeps value within limit before the next multiplication, so
        // with the 32-bit limits used here the 64-bit sum cannot wrap, however long the text is.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<int32_t> ParseInt(const QString& text) {
    qsizetype pos = SkipSpaces(text, 0);
    if (pos < text.size() && text[pos] == u'$') {
        // Hexadecimal text gives the 32 bits themselves, so "$FFFFFFFF" reads as -1. No sign is
        // taken before or after the "$".
        const std::optional<uint64_t> bits = ParseDigits(text, pos + 1, 16, 0xFFFFFFFFu);
        if (!bits)
            return std::nullopt;
        return static_cast<int32_t>(static_cast<uint32_t>(*bits));
    }
    const bool negative = pos < text.size() && text[pos] == u'-';
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+'))
        ++pos;
    // The negative side reaches one further: "-2147483648" is valid while "2147483648" is not. The
    // magnitude is negated in 64 bits, where 2^31 fits.
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    const std::optional<uint64_t> magnitude = ParseDigits(text, pos, 10, limit);
    if (!magnitude)
        return std::nullopt;
    const int64_t value = static_cast<int64_t>(*magnitude);
    return static_cast<int32_t>(negative ? -value : value);
}

QString DecimalSeparator() {
    return QLocale().decimalPoint();
}

// The length of the decimal separator at pos, 0 when none stands there. Texts written under
// another locale read back: "." and "," are taken besides the locale's own separator, which is
// unambiguous because these texts never group digits.
qsizetype SeparatorLength(const QString& text, qsizetype pos) {
    if (pos < text.size() && (text[pos] == u'.' || text[pos] == u','))
        return 1;
    const QString separator = DecimalSeparator();
    return !separator.isEmpty() && QStringView(text).sliced(pos).startsWith(separator)
               ? separator.size()
               : 0;
}

// The value rounded to 15 significant digits without trailing zeros, and the exponent e such
// that the value is 0.<digits> x 10^e.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal ToDecimal(long double magnitude) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    const std::string text(buffer, result.ptr);
    const auto ePos = text.find('e');
    Decimal decimal;
    for (char c : text.substr(0, ePos))
        if (c != '.')
            decimal.digits += c;
    decimal.digits.erase(decimal.digits.find_last_not_of('0') + 1);
    // The text has one digit before its point, while Decimal has none, hence the one added.
    decimal.exponent = std::stoi(text.substr(ePos + 1)) + 1;
    return decimal;
}

// The exponent says where the separator falls among the digits. With digits "12", exponent -3
// gives "0.00012" and 4 gives "1200"; with "12345", 4 gives "1234.5".
QString PlainForm(const Decimal& decimal, const QString& separator) {
    const QString digits = QString::fromLatin1(decimal.digits);
    const int e = decimal.exponent;
    if (e <= 0)
        return QStringLiteral("0") + separator + QString(-e, u'0') + digits;
    if (digits.size() <= e)
        return digits + QString(e - digits.size(), u'0');
    return digits.left(e) + separator + digits.mid(e);
}

QString ScientificForm(const Decimal& decimal, const QString& separator) {
    const QString digits = QString::fromLatin1(decimal.digits);
    QString text = digits.left(1);
    if (digits.size() > 1)
        text += separator + digits.mid(1);
    // One digit stands before the separator here, so the exponent drops by one: digits "15" with
    // exponent 21 give "1.5E20".
    return text + u'E' + QString::number(decimal.exponent - 1);
}

[[noreturn]] void NotAFloat(const QString& text) {
    throw EConvertError(
        QCoreApplication::translate("Convert", "'%1' は浮動小数点数ではありません").arg(text));
}

// The run of decimal digits at pos; pos moves past it.
QString TakeDigits(const QString& text, qsizetype& pos) {
    const qsizetype start = pos;
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return text.mid(start, pos - start);
}

qsizetype LeadingZeros(const QString& digits) {
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits[zeros] == u'0')
        ++zeros;
    return zeros;
}

// The power of ten just above the first significant digit, enough to tell an overflow from an
// underflow; the exponent's size is capped so that a long run of digits cannot wrap around.
int64_t DecimalOrder(const QString& integerDigits, const QString& fractionDigits,
                     const QString& exponent) {
    // "0.001e5" has order 5 - 2 = 3, as 100 is 0.1 x 10^3; "12.5" has order 2.
    bool fits = false;
    int64_t order = exponent.toLongLong(&fits);
    if (!fits)
        order = exponent.startsWith(u'-') ? -(int64_t{1} << 40) : int64_t{1} << 40;
    const qsizetype integerZeros = LeadingZeros(integerDigits);
    if (integerZeros < integerDigits.size())
        return order + (integerDigits.size() - integerZeros);
    return order - LeadingZeros(fractionDigits);
}

} // namespace

QString IntToStr(int64_t value) {
    return QString::number(value);
}

QString IntToHex(int32_t value, int digits) {
    // The cast makes negative values show their 32 bits, -1 as "FFFFFFFF". digits is a minimum
    // width: 255 with 4 gives "00FF", and longer results are not cut.
    return QString::number(static_cast<uint32_t>(value), 16).toUpper().rightJustified(digits, u'0');
}

int32_t StrToInt(const QString& text) {
    const std::optional<int32_t> value = ParseInt(text);
    if (!value)
        throw EConvertError(
            QCoreApplication::translate("Convert", "'%1' は整数ではありません").arg(text));
    return *value;
}

// Text that is a number but does not fit 32 bits gives defaultValue too.
int32_t StrToIntDef(const QString& text, int32_t defaultValue) {
    return ParseInt(text).value_or(defaultValue);
}

QString FloatToStr(long double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    const Decimal decimal = ToDecimal(std::fabs(value));
    const QString separator = DecimalSeparator();
    // Plain form runs from 0.0001 (exponent -3) up to 15 integer digits, as many as are kept;
    // 0.00001 becomes "1E-5" and 10^15 becomes "1E15".
    const QString body = decimal.exponent >= -3 && decimal.exponent <= 15
                             ? PlainForm(decimal, separator)
                             : ScientificForm(decimal, separator);
    return value < 0 ? u'-' + body : body;
}

long double StrToFloat(const QString& text) {
    qsizetype pos = SkipSpaces(text, 0);
    const bool negative = pos < text.size() && text[pos] == u'-';
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        ++pos;
    const QString integerDigits = TakeDigits(text, pos);
    QString fractionDigits;
    const qsizetype separator = SeparatorLength(text, pos);
    const bool hasSeparator = separator > 0;
    if (hasSeparator) {
        pos += separator;
        fractionDigits = TakeDigits(text, pos);
    }
    // ".5", "5." and a lone separator pass; empty text or a bare sign does not.
    if (integerDigits.isEmpty() && !hasSeparator)
        NotAFloat(text);
    QString exponent = QStringLiteral("0");
    if (pos < text.size() && (text[pos] == u'E' || text[pos] == u'e')) {
        ++pos;
        const bool negativeExponent = pos < text.size() && text[pos] == u'-';
        if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
            ++pos;
        exponent = TakeDigits(text, pos);
        if (exponent.isEmpty())
            NotAFloat(text);
        if (negativeExponent)
            exponent.prepend(u'-');
    }
    // Trailing spaces are allowed, but whatever else is left over, such as the second separator in
    // "1.2.3", is refused.
    if (SkipSpaces(text, pos) != text.size())
        NotAFloat(text);

    if (integerDigits.isEmpty() && fractionDigits.isEmpty())
        return 0; // a separator alone stands for zero
    // The parser reads the C form: digits, ".", "e"; it is independent of the process locale.
    const std::string normal =
        (integerDigits + u'.' + fractionDigits + u'e' + exponent).toStdString();
    long double value = 0;
    const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // from_chars reports overflow and underflow with the same code, so the decimal order decides:
    // "1e5000" has order 5001 and raises, "1e-5000" has order -4999 and becomes zero.
    if (result.ec == std::errc::result_out_of_range) {
        if (DecimalOrder(integerDigits, fractionDigits, exponent) > 0)
            NotAFloat(text);
        value = 0; // too small to hold: zero
    }
    return negative ? -value : value;
}

double StrToDouble(const QString& text) {
    const auto value = static_cast<double>(StrToFloat(text));
    // Where long double has the wider range, "1e400" parses but turns infinite in the cast, so it
    // is refused here.
    if (!std::isfinite(value))
        NotAFloat(text);
    return value;
}

// Control characters such as tabs and line breaks go along with spaces, since all code units up to
// U+0020 count.
QString Trim(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] <= u' ')
        ++first;
    while (last > first && text[last - 1] <= u' ')
        --last;
    return text.mid(first, last - first);
}

// Changes ASCII letters alone; accented and other letters stay as they are.
QString LowerCase(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return result;
}

// Follows Unicode case rules, unlike LowerCase, so the result can be longer than the text: "ß"
// becomes "SS".
QString AnsiUpperCase(const QString& text) {
    return text.toUpper();
}

} // namespace platform
