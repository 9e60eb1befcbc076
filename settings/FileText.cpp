/*
 * Converts file bytes to UTF-16 text and back without loss. Reading takes one strictly checked
 * UTF-8 sequence at a time and turns a byte that starts none into a lone low surrogate; writing
 * recognises such a unit and puts the byte back. The two sides agree because the strict decoder
 * refuses encoded surrogates, so a lone one in decoded text can only stand for a raw byte.
 */
#include "settings/FileText.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;
constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The character of the shortest-form UTF-8 sequence at pos and its length, or 0 when the bytes
// there are no such sequence (overlong forms, surrogates and values beyond U+10FFFF included).
std::pair<char32_t, qsizetype> DecodeAt(QByteArrayView bytes, qsizetype pos) {
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[pos + i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return {lead, 1};
    qsizetype length = 0;
    unsigned char low = 0x80; // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 9F BF would give 0x7FF, which two bytes already hold, so the second byte starts at
        // 0xA0.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // ED A0 80 would give 0xD800, the first surrogate.
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 90 80 80 would give 0x110000, one past the last character.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {0, 0};
    }
    // The length test comes first and keeps at(1) from reading past the end.
    if (pos + length > bytes.size() || at(1) < low || at(1) > high)
        return {0, 0};
    // Keeps the lead's payload bits. For E3 81 82 the mask is 0x0F: 0x3, then 0xC1, then 0x3042.
    char32_t code = lead & (0xFF >> (length + 1));
    for (qsizetype i = 1; i < length; ++i) {
        if (!IsContinuation(at(i)))
            return {0, 0};
        code = (code << 6) | (at(i) & 0x3F);
    }
    return {code, length};
}

void AppendUtf8(QByteArray& out, char32_t code) {
    const auto byte = [](char32_t value) { return static_cast<char>(value); };
    if (code < 0x80) {
        out += byte(code);
    } else if (code < 0x800) {
        out += byte(0xC0 | (code >> 6));
        out += byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += byte(0xE0 | (code >> 12));
        out += byte(0x80 | ((code >> 6) & 0x3F));
        out += byte(0x80 | (code & 0x3F));
    } else {
        out += byte(0xF0 | (code >> 18));
        out += byte(0x80 | ((code >> 12) & 0x3F));
        out += byte(0x80 | ((code >> 6) & 0x3F));
        out += byte(0x80 | (code & 0x3F));
    }
}

} // namespace

QString TextFromFileBytes(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (qsizetype pos = 0; pos < bytes.size();) {
        const auto [code, length] = DecodeAt(bytes, pos);
        if (length == 0) {
            text +=
                QChar(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(bytes[pos])));
            // Only one byte is given up, so the next may start a sequence: E3 41 becomes U+DCE3
            // and "A".
            ++pos;
            continue;
        }
        if (QChar::requiresSurrogates(code)) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(static_cast<char16_t>(code));
        }
        pos += length;
    }
    return text;
}

QByteArray FileBytesFromText(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // Pairs go first, since a real pair's second half can lie in the escape range: D800 DC80
        // is U+10080, not the byte 0x80.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1]));
            ++i;
        } else if (unit.unicode() >= EscapeBase + 0x80 && unit.unicode() <= EscapeBase + 0xFF) {
            bytes += static_cast<char>(unit.unicode() - EscapeBase);
        } else {
            AppendUtf8(bytes, unit.isSurrogate() ? Replacement : unit.unicode());
        }
    }
    return bytes;
}
