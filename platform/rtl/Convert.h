#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// Decimal, optional minus sign, no leading zeros, no plus sign.
QString IntToStr(int64_t value);
// The 32-bit value as unsigned upper-case hexadecimal, padded with zeros to at least digits.
QString IntToHex(int32_t value, int digits);

// After leading spaces: an optional sign and decimal digits within the 32-bit range, or "$" and
// hexadecimal digits below 2^32 taken as the signed number with the same bits. Nothing may follow.
// StrToInt raises EConvertError for any other text; StrToIntDef gives defaultValue.
int32_t StrToInt(const QString& text);
int32_t StrToIntDef(const QString& text, int32_t defaultValue);

// 15 significant digits; plain form for decimal exponents -3..15, otherwise scientific
// ("1.15740740740741E-5"); the current locale's decimal separator.
QString FloatToStr(long double value);
// Leading and trailing spaces, optional sign, digits, a decimal separator, an optional exponent.
// The separator may be the locale's, "." or ",": a number written under any locale reads back
// (no text of ours groups digits, so "," is never a thousands separator). Raises EConvertError
// for any other text and for a value beyond the range.
long double StrToFloat(const QString& text);
// StrToFloat narrowed to a double (a date-time value); a value beyond a double's range raises
// the same error, so no infinity ever comes out.
double StrToDouble(const QString& text);

// Drops characters up to and including the space (control characters too) at both ends.
QString Trim(const QString& text);
// Only the ASCII letters A-Z change; every other character stays.
QString LowerCase(const QString& text);
// Upper case by the full character rules.
QString AnsiUpperCase(const QString& text);

} // namespace platform
