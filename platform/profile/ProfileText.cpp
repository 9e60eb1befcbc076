#include "platform/profile/ProfileText.h"

namespace platform {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray TrimBlanks(QByteArrayView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first).toByteArray();
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool SameName(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<QByteArray> SectionName(const QByteArray& content) {
    if (!content.startsWith('['))
        return std::nullopt;
    const qsizetype close = content.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return TrimBlanks(QByteArrayView(content).sliced(1, close - 1));
}

bool IsComment(const QByteArray& content) {
    return content.startsWith(';') || content.startsWith('#');
}

} // namespace

ProfileText::Lookup ProfileText::Find(const QByteArray& section, const QByteArray& key) const {
    Lookup lookup;
    bool inSection = false;
    qsizetype start = 0;
    while (start < FBytes.size()) {
        const auto [end, next] = LineAt(start);
        const QByteArrayView line = QByteArrayView(FBytes).sliced(start, end - start);
        const QByteArray content = TrimBlanks(line);
        if (const std::optional<QByteArray> name = SectionName(content)) {
            if (lookup.sectionFound)
                break; // only the first section of that name counts
            inSection = SameName(*name, section);
            lookup.sectionFound = inSection;
            lookup.insertAt = next;
        } else if (inSection && !content.isEmpty()) {
            lookup.insertAt = next;
            const qsizetype equals = line.indexOf('=');
            if (!IsComment(content) && equals >= 0 &&
                SameName(TrimBlanks(line.first(equals)), key)) {
                // Blanks around the value belong to the layout, as with any profile reader; a
                // NUL ends the value, as it ends any C string.
                const qsizetype nul = line.indexOf('\0', equals + 1);
                lookup.valueStart = start + equals + 1;
                lookup.valueEnd = nul < 0 ? end : start + nul;
                while (lookup.valueStart < lookup.valueEnd && IsBlank(FBytes[lookup.valueStart]))
                    ++lookup.valueStart;
                while (lookup.valueEnd > lookup.valueStart && IsBlank(FBytes[lookup.valueEnd - 1]))
                    --lookup.valueEnd;
                break;
            }
        }
        start = next;
    }
    return lookup;
}

std::optional<QByteArray> ProfileText::Value(const QByteArray& section,
                                             const QByteArray& key) const {
    const Lookup lookup = Find(section, key);
    if (lookup.valueStart < 0)
        return std::nullopt;
    return FBytes.mid(lookup.valueStart, lookup.valueEnd - lookup.valueStart);
}

void ProfileText::SetValue(const QByteArray& section, const QByteArray& key,
                           const QByteArray& value) {
    const Lookup lookup = Find(section, key);
    if (lookup.valueStart >= 0) {
        FBytes.replace(lookup.valueStart, lookup.valueEnd - lookup.valueStart, value);
        return;
    }
    const QByteArray keyLine = key + '=' + value + LineEnd();
    if (lookup.sectionFound) {
        FBytes.insert(lookup.insertAt, OnOwnLine(lookup.insertAt, keyLine));
        return;
    }
    FBytes += OnOwnLine(FBytes.size(), '[' + section + ']' + LineEnd() + keyLine);
}

std::pair<qsizetype, qsizetype> ProfileText::LineAt(qsizetype start) const {
    qsizetype end = start;
    while (end < FBytes.size() && FBytes[end] != '\n' && FBytes[end] != '\r')
        ++end;
    if (end == FBytes.size())
        return {end, end};
    const bool crlf = FBytes[end] == '\r' && end + 1 < FBytes.size() && FBytes[end + 1] == '\n';
    return {end, end + (crlf ? 2 : 1)};
}

QByteArray ProfileText::LineEnd() const {
    const auto [end, next] = LineAt(0);
    return end < FBytes.size() ? FBytes.sliced(end, next - end) : QByteArray("\n");
}

QByteArray ProfileText::OnOwnLine(qsizetype pos, const QByteArray& lines) const {
    if (pos > 0 && FBytes[pos - 1] != '\n' && FBytes[pos - 1] != '\r')
        return LineEnd() + lines;
    return lines;
}

} // namespace platform
