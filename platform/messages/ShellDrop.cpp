/*
 * Keeps each drop of files in one process-wide table under a number, from NewDrop until DragFinish
 * erases it. The queries in between look the number up and copy out names or the point.
 */
#include "platform/messages/ShellDrop.h"

#include "platform/messages/WindowTable.h"

#include <cstring>
#include <unordered_map>

namespace platform {

namespace {

struct Drop {
    std::vector<QByteArray> Files;
    TPoint Point;
    bool InClientArea = false;
};

struct DropTable {
    std::unordered_map<HDROP, Drop> Drops;
    HDROP LastDrop = 0;
};

DropTable& Drops() {
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static auto* table = new DropTable;
    return *table;
}

const Drop* FindDrop(HDROP drop) {
    const auto found = Drops().Drops.find(drop);
    return found == Drops().Drops.end() ? nullptr : &found->second;
}

// How many bytes of a UTF-8 name fit in maxBytes without cutting a character in half.
std::size_t WholeCharacterPrefix(const QByteArray& name, std::size_t maxBytes) {
    if (static_cast<std::size_t>(name.size()) <= maxBytes)
        return static_cast<std::size_t>(name.size());
    // name[end] is the first byte left out: if a character fills bytes 2 and 3, a limit of 3 falls
    // back to 2.
    std::size_t end = maxBytes;
    // Continuation bytes look like 10xxxxxx; the cut goes before the character they belong to.
    while (end > 0 &&
           (static_cast<unsigned char>(name[static_cast<qsizetype>(end)]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

namespace windows {

HDROP NewDrop(std::vector<QByteArray> files, TPoint point, bool inClientArea) {
    const HDROP drop = ++Drops().LastDrop;
    Drops().Drops.emplace(drop, Drop{std::move(files), point, inClientArea});
    return drop;
}

} // namespace windows

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
    const Drop* found = FindDrop(drop);
    if (!found)
        return 0;
    // Must precede the range check, which would reject this index.
    if (index == DragFileCount)
        return static_cast<UINT>(found->Files.size());
    // An index out of range thus leaves an empty string; an unknown drop leaves the buffer
    // untouched.
    if (buffer && size > 0)
        buffer[0] = '\0';
    if (index >= found->Files.size())
        return 0;
    const QByteArray& name = found->Files[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    // Otherwise size - 1 would wrap to a huge unsigned limit.
    if (size == 0)
        return 0;
    const std::size_t length = WholeCharacterPrefix(name, size - 1);
    std::memcpy(buffer, name.constData(), length);
    buffer[length] = '\0';
    return static_cast<UINT>(length);
}

bool DragQueryPoint(HDROP drop, TPoint& point) {
    const Drop* found = FindDrop(drop);
    if (!found)
        return false;
    // Set even when the result is false because the point lies outside the client area.
    point = found->Point;
    return found->InClientArea;
}

void DragFinish(HDROP drop) {
    // Erasing an unknown handle does nothing, so a second call is harmless.
    Drops().Drops.erase(drop);
}

} // namespace platform
