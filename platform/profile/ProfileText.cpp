#include "platform/profile/ProfileText.h"

#include <QHash>
#include <algorithm>

namespace platform {

namespace {

const QByteArray ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView TrimBlanks(QByteArrayView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool SameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

QByteArray LowerName(QByteArrayView name) {
    QByteArray lower(name.size(), Qt::Uninitialized);
    std::transform(name.begin(), name.end(), lower.begin(), AsciiLower);
    return lower;
}

// FNV-1a over the name in lower case, so that names that are the same hash alike.
uint64_t NameHash(QByteArrayView name) {
    uint64_t hash = 14695981039346656037ULL;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(AsciiLower(c));
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<QByteArrayView> SectionName(QByteArrayView content) {
    if (!content.startsWith('['))
        return std::nullopt;
    const qsizetype close = content.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return TrimBlanks(content.sliced(1, close - 1));
}

bool IsComment(QByteArrayView content) {
    return content.startsWith(';') || content.startsWith('#');
}

// A "name = value" line: its name, and its value's bytes (offsets in the line) without the blanks
// around them. Blanks around the value belong to the layout, as with any profile reader; a NUL
// ends the value, as it ends any C string.
struct KeyValue {
    QByteArrayView name;
    qsizetype valueStart;
    qsizetype valueEnd;
};

std::optional<KeyValue> KeyValueOf(QByteArrayView line) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0 || IsComment(TrimBlanks(line)))
        return std::nullopt;
    const qsizetype nul = line.indexOf('\0', equals + 1);
    qsizetype start = equals + 1;
    qsizetype end = nul < 0 ? line.size() : nul;
    while (start < end && IsBlank(line[start]))
        ++start;
    while (end > start && IsBlank(line[end - 1]))
        --end;
    return KeyValue{TrimBlanks(line.first(equals)), start, end};
}

} // namespace

ProfileText::ProfileText(QByteArray bytes) : FBytes(std::move(bytes)) {
    if (FBytes.startsWith(ByteOrderMark))
        FBytes.remove(0, ByteOrderMark.size());
}

const ProfileText::Section* ProfileText::FindSection(const QByteArray& name) const {
    const QByteArray lower = LowerName(name);
    if (const auto known = FSections.find(lower); known != FSections.end())
        return known->second ? &*known->second : nullptr;
    std::optional<Section> found;
    for (qsizetype start = 0; start < FBytes.size();) {
        const auto [end, next] = LineAt(start);
        const QByteArrayView line = QByteArrayView(FBytes).sliced(start, end - start);
        const QByteArrayView content = TrimBlanks(line);
        if (const std::optional<QByteArrayView> header = SectionName(content)) {
            if (found)
                break; // only the first section of that name counts
            if (SameName(*header, name))
                found.emplace().insertAt = next;
        } else if (found && !content.isEmpty()) {
            found->insertAt = next;
            if (const std::optional<KeyValue> key = KeyValueOf(line))
                found->keys.push_back({NameHash(key->name), start});
        }
        start = next;
    }
    if (found)
        std::stable_sort(found->keys.begin(), found->keys.end(),
                         [](const KeyLine& a, const KeyLine& b) { return a.hash < b.hash; });
    const auto& stored = FSections.emplace(lower, std::move(found)).first->second;
    return stored ? &*stored : nullptr;
}

std::optional<std::pair<qsizetype, qsizetype>> ProfileText::FindValue(const Section& section,
                                                                      const QByteArray& key) const {
    const uint64_t hash = NameHash(key);
    auto candidate =
        std::lower_bound(section.keys.begin(), section.keys.end(), hash,
                         [](const KeyLine& line, uint64_t h) { return line.hash < h; });
    // Among names that hash alike, the first in the file whose name is the key's.
    for (; candidate != section.keys.end() && candidate->hash == hash; ++candidate) {
        const qsizetype start = candidate->start;
        const QByteArrayView line =
            QByteArrayView(FBytes).sliced(start, LineAt(start).first - start);
        const std::optional<KeyValue> found = KeyValueOf(line);
        if (found && SameName(found->name, key))
            return std::pair{start + found->valueStart, start + found->valueEnd};
    }
    return std::nullopt;
}

std::optional<QByteArray> ProfileText::Value(const QByteArray& section,
                                             const QByteArray& key) const {
    const Section* found = FindSection(section);
    if (!found)
        return std::nullopt;
    const std::optional<std::pair<qsizetype, qsizetype>> value = FindValue(*found, key);
    if (!value)
        return std::nullopt;
    return FBytes.mid(value->first, value->second - value->first);
}

void ProfileText::SetValue(const QByteArray& section, const QByteArray& key,
                           const QByteArray& value) {
    SetValues({{section, key, value}});
}

void ProfileText::SetValues(const std::vector<Entry>& entries) {
    // The keys in the order of their first write, each with its last value: a key added by one
    // write and changed by a later one is added once with the later value.
    std::vector<Entry> keys;
    QHash<QByteArray, std::size_t> keyIndex;
    for (const Entry& entry : entries) {
        const QByteArray name = LowerName(entry.section) + '\n' + LowerName(entry.key);
        if (const auto known = keyIndex.constFind(name); known != keyIndex.cend()) {
            keys[*known].value = entry.value;
        } else {
            keyIndex.insert(name, keys.size());
            keys.push_back(entry);
        }
    }

    // What changes where: values replaced, key lines added to their sections in order, and the
    // sections that are missing added at the end in the order of their first write. At one place
    // a replaced value comes first, then added keys, then added sections: as one write after
    // another would leave them.
    enum Kind { ValueReplaced, KeysAdded, SectionsAdded }; // their order at one place
    struct Edit {
        qsizetype start;
        qsizetype end;
        Kind kind;
        QByteArray bytes;
    };
    std::vector<Edit> edits;
    std::vector<std::pair<QByteArray, QByteArray>> newSections; // header, its key lines
    const QByteArray lineEnd = LineEnd();
    for (const Entry& entry : keys) {
        const QByteArray keyLine = entry.key + '=' + entry.value + lineEnd;
        const Section* section = FindSection(entry.section);
        if (!section) {
            const auto known = std::find_if(newSections.begin(), newSections.end(), [&](auto& s) {
                return SameName(s.first, entry.section);
            });
            if (known != newSections.end())
                known->second += keyLine;
            else
                newSections.emplace_back(entry.section, keyLine);
            continue;
        }
        if (const auto value = FindValue(*section, entry.key))
            edits.push_back({value->first, value->second, ValueReplaced, entry.value});
        else
            edits.push_back({section->insertAt, section->insertAt, KeysAdded, keyLine});
    }
    QByteArray added;
    for (const auto& [header, lines] : newSections)
        added += '[' + header + ']' + lineEnd + lines;
    if (!added.isEmpty())
        edits.push_back({FBytes.size(), FBytes.size(), SectionsAdded, added});
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.start != b.start ? a.start < b.start : a.kind < b.kind;
    });

    QByteArray result;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < static_cast<qsizetype>(edits.size()); ++i) {
        const Edit& edit = edits[i];
        result += QByteArrayView(FBytes).sliced(copied, edit.start - copied);
        // Added lines start on a line of their own: a line end goes before the first of them
        // where the text before has none.
        const bool firstAddedHere =
            i == 0 || edits[i - 1].start != edit.start || edits[i - 1].kind == ValueReplaced;
        result += edit.kind == ValueReplaced || !firstAddedHere ? edit.bytes
                                                                : OnOwnLine(edit.start, edit.bytes);
        copied = edit.end;
    }
    result += QByteArrayView(FBytes).sliced(copied);
    FBytes = std::move(result);
    FSections.clear();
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
