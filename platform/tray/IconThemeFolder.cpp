/*
 * Writes each set of pictures as PNG files into a temporary icon theme and tells which sizes have
 * been read since. Put drives it: it has WriteIndex extend the theme when a new size turns up,
 * encodes the pictures with UncompressedPng, and only once all are written drops the oldest files,
 * changes the name and steps the folder times. WriteIndex also sets a watch on each size's folder,
 * which TakeSizesRead later uses to turn kernel events back into sizes.
 */
#include "platform/tray/IconThemeFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <zlib.h>

namespace platform {

namespace {

const QString ThemeName = QStringLiteral("hicolor");

char* PutBigEndian(char* out, quint32 value) {
    qToBigEndian(value, out);
    return out + 4;
}

// A chunk's CRC, over its type and data: the 4 bytes before data and the length after them.
char* PutChunkCrc(char* type, qsizetype length) {
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(type), uInt(length + 4));
    return PutBigEndian(type + 4 + length, quint32(crc));
}

} // namespace

QByteArray UncompressedPng(const QImage& image) {
    // Straight (not premultiplied) alpha, as PNG stores it.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    // The rows, each after its filter byte (0: none), as stored deflate blocks of at most
    // 65,535 bytes, in a zlib stream: made here in one pass, as zlib's own deflate set up its
    // whole state for every picture and cost more than the rest of the face.
    constexpr qsizetype BlockLimit = 65535;
    // For a 32x32 picture: rows of 129 bytes, raw 4128, one block, zlib 2 + 5 + 4128 + 4 = 4139. A
    // 128x128 one has 65,664 raw bytes and needs two blocks.
    const qsizetype raw = (qsizetype(width) * 4 + 1) * height;
    const qsizetype blocks = std::max<qsizetype>(1, (raw + BlockLimit - 1) / BlockLimit);
    const qsizetype zlib = 2 + blocks * 5 + raw + 4;
    // Sized exactly and left uninitialized, so the writes below must add up to this sum. Each 12
    // is a chunk's length, type and CRC; the 32x32 picture gives 4196 bytes.
    QByteArray png(8 + (12 + 13) + (12 + zlib) + 12, Qt::Uninitialized);
    char* out = png.data();
    out = std::copy_n("\x89PNG\r\n\x1a\n", 8, out);

    out = PutBigEndian(out, 13);
    char* type = std::copy_n("IHDR", 4, out) - 4;
    out = PutBigEndian(type + 4, quint32(width));
    out = PutBigEndian(out, quint32(height));
    // 8 bits a sample, RGBA, deflate, adaptive filtering, not interlaced.
    out = std::copy_n("\x08\x06\x00\x00\x00", 5, out);
    out = PutChunkCrc(type, 13);

    out = PutBigEndian(out, quint32(zlib));
    type = out;
    out = std::copy_n("IDAT", 4, out);
    out = std::copy_n("\x78\x01", 2, out);
    // With a null buffer adler32 returns its starting value.
    uLong adler = adler32(0, nullptr, 0);
    qsizetype left = 0; // in the block begun
    qsizetype written = 0;
    // Copies bytes into the stream, opening a block whenever the last one is full, so a row may
    // straddle two blocks. At 128x128 the last row puts 384 bytes into the first block and 129
    // into the second, which gets the final flag as written + left reaches raw.
    const auto put = [&](const char* bytes, qsizetype length) {
        while (length > 0) {
            if (left == 0) {
                left = std::min(BlockLimit, raw - written);
                *out++ = char(written + left == raw ? 1 : 0);
                // The block's length and its complement, least significant byte first.
                qToLittleEndian(quint16(left), out);
                qToLittleEndian(quint16(~quint16(left)), out + 2);
                out += 4;
            }
            const qsizetype part = std::min(left, length);
            out = std::copy_n(bytes, part, out);
            // The checksum covers the raw bytes only, not the block headers between them.
            adler = adler32(adler, reinterpret_cast<const Bytef*>(out - part), uInt(part));
            bytes += part;
            length -= part;
            left -= part;
            written += part;
        }
    };
    // Byte 0 stays zero as the filter byte; pixels are written from byte 1 on, and the buffer is
    // reused for each row.
    QByteArray row(qsizetype(width) * 4 + 1, '\0');
    for (int y = 0; y < height; ++y) {
        const auto* pixel = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* rgba = reinterpret_cast<unsigned char*>(row.data()) + 1;
        for (int x = 0; x < width; ++x, rgba += 4) {
            rgba[0] = uchar(qRed(pixel[x]));
            rgba[1] = uchar(qGreen(pixel[x]));
            rgba[2] = uchar(qBlue(pixel[x]));
            rgba[3] = uchar(qAlpha(pixel[x]));
        }
        put(row.constData(), row.size());
    }
    // The Adler sum is big-endian, unlike the block lengths, and must be in place before the
    // chunk's CRC, which covers it.
    out = PutBigEndian(out, quint32(adler));
    out = PutChunkCrc(type, zlib);

    out = PutBigEndian(out, 0);
    type = out;
    out = std::copy_n("IEND", 4, out);
    PutChunkCrc(type, 0);
    return png;
}

// QTemporaryDir replaces the X's with a unique suffix. The descriptor is non-blocking because
// TakeSizesRead reads until nothing is left and would otherwise hang there.
IconThemeFolder::IconThemeFolder(const QString& parent)
    : FFolder((parent.isEmpty() ? [] {
                  const QString runtime =
                      QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
                  return runtime.isEmpty() ? QDir::tempPath() : runtime;
              }()
                                : parent) +
              QStringLiteral("/dorrik-icons-XXXXXX")),
      FReads(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

QString IconThemeFolder::Path() const {
    return FFolder.isValid() ? FFolder.path() : QString();
}

// One argument fills both places of %3: size 22 gives hicolor/22x22/apps.
QString IconThemeFolder::PicturePath(int size, const QString& name) const {
    return QStringLiteral("%1/%2/%3x%3/apps/%4.png")
        .arg(FFolder.path(), ThemeName)
        .arg(size)
        .arg(name);
}

// Rewrites the whole index for the given sizes. FIndexedSizes changes only on success, so after a
// failure the next Put with a new size tries again. Watching a folder a second time yields the
// same watch number, so the map entry is merely set anew.
bool IconThemeFolder::WriteIndex(const std::vector<int>& sizes) {
    QStringList folders;
    QString sections;
    for (const int size : sizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = FFolder.path() + u'/' + ThemeName + u'/' + folder;
        if (!QDir().mkpath(path))
            return false;
        WatchReads(size, path);
        folders.append(folder);
        sections += QStringLiteral("\n[%1]\nSize=%2\nType=Fixed\n").arg(folder).arg(size);
    }
    QFile index(FFolder.path() + u'/' + ThemeName + QStringLiteral("/index.theme"));
    const QByteArray text = (QStringLiteral("[Icon Theme]\nName=Hicolor\nDirectories=") +
                             folders.join(u',') + u'\n' + sections)
                                .toUtf8();
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate) || index.write(text) != text.size())
        return false;
    FIndexedSizes = sizes;
    return true;
}

void IconThemeFolder::WatchReads(int size, const QString& folder) {
    if (FReads.Get() < 0)
        return;
    // Only closes of files opened without write access are reported, so the pictures written by
    // Put do not count as reads.
    const int watch =
        inotify_add_watch(FReads.Get(), QFile::encodeName(folder).constData(), IN_CLOSE_NOWRITE);
    if (watch >= 0)
        FWatchedSizes[watch] = size;
}

std::set<int> IconThemeFolder::TakeSizesRead() {
    std::set<int> sizes;
    if (FReads.Get() < 0)
        return sizes;
    // Aligned so that the bytes can be read as inotify_event in place.
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = read(FReads.Get(), buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const auto size = FWatchedSizes.find(event->wd);
            // Listing the folder itself also ends in such a close, marked IN_ISDIR, and is no read
            // of a picture.
            if (size != FWatchedSizes.end() && !(event->mask & IN_ISDIR))
                sizes.insert(size->second);
            // Events vary in length: len bytes of file name follow the fixed part.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return sizes;
}

bool IconThemeFolder::Put(const std::vector<QImage>& images) {
    if (!FFolder.isValid())
        return false;
    // Starts from the sizes already indexed and only appends, so the index is rewritten just when
    // a new width appears.
    std::vector<int> sizes = FIndexedSizes;
    for (const QImage& image : images)
        if (std::find(sizes.begin(), sizes.end(), image.width()) == sizes.end())
            sizes.push_back(image.width());
    if (sizes != FIndexedSizes && !WriteIndex(sizes))
        return false;
    // The counter moves on even if writing then fails, so a failed name is not used again.
    const QString name = QStringLiteral("dorrik-face-%1").arg(++FPictures);
    QStringList files;
    for (const QImage& image : images) {
        // A new name: no panel reads the file before it is whole and named to it.
        QFile file(PicturePath(image.width(), name));
        const QByteArray png = UncompressedPng(image);
        const bool written = file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
        // Listed before the check, so a partly written file is removed with the others.
        files.append(file.fileName());
        if (!written) {
            for (const QString& path : files)
                QFile::remove(path);
            return false;
        }
    }
    for (const QString& path : FPreviousFiles)
        QFile::remove(path);
    // At the third put the files of the first are removed, those of the second become the previous
    // ones, and those of the third the current.
    FPreviousFiles = std::exchange(FFiles, files);
    FName = name;
    StepFolderTimes();
    return true;
}

// Two puts within second 100 give times 100 and 101, so the stamp may run ahead of the clock. Put
// calls this last, as creating entries in these folders sets their times too.
void IconThemeFolder::StepFolderTimes() {
    // Strictly later each time, also within one second.
    FFolderTime = std::max(QDateTime::currentSecsSinceEpoch(), FFolderTime + 1);
    const timespec times[2] = {{FFolderTime, 0}, {FFolderTime, 0}};
    for (const QString& folder : {FFolder.path(), FFolder.path() + u'/' + ThemeName})
        utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0);
}

} // namespace platform
