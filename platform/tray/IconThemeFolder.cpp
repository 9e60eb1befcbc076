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

void AppendBigEndian(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void AppendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    AppendBigEndian(png, quint32(data.size()));
    const qsizetype start = png.size();
    png.append(type, 4);
    png.append(data);
    AppendBigEndian(png, quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + start),
                                       uInt(png.size() - start))));
}

// A zlib stream of stored deflate blocks (at most 65,535 bytes each), made here: zlib's own
// deflate sets up its whole state for every picture, which cost more than the rest of the face.
QByteArray StoredZlib(const QByteArray& raw) {
    constexpr qsizetype BlockLimit = 65535;
    QByteArray out("\x78\x01", 2);
    qsizetype at = 0;
    do {
        const qsizetype length = std::min(BlockLimit, raw.size() - at);
        const bool last = at + length == raw.size();
        out.append(char(last ? 1 : 0));
        const quint16 lengths[2] = {qToLittleEndian(quint16(length)),
                                    qToLittleEndian(quint16(~quint16(length)))};
        out.append(reinterpret_cast<const char*>(lengths), 4);
        out.append(raw.constData() + at, length);
        at += length;
    } while (at < raw.size());
    AppendBigEndian(
        out, quint32(adler32(adler32(0, nullptr, 0),
                             reinterpret_cast<const Bytef*>(raw.constData()), uInt(raw.size()))));
    return out;
}

} // namespace

QByteArray UncompressedPng(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const qsizetype rowBytes = qsizetype(rgba.width()) * 4;
    // Each row after its filter byte, 0: none.
    QByteArray raw;
    raw.reserve((rowBytes + 1) * rgba.height());
    for (int y = 0; y < rgba.height(); ++y) {
        raw.append('\0');
        raw.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rowBytes);
    }
    QByteArray header;
    AppendBigEndian(header, quint32(rgba.width()));
    AppendBigEndian(header, quint32(rgba.height()));
    // 8 bits a sample, RGBA, deflate, adaptive filtering, not interlaced.
    header.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", StoredZlib(raw));
    AppendChunk(png, "IEND", {});
    return png;
}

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

QString IconThemeFolder::PicturePath(int size, const QString& name) const {
    return QStringLiteral("%1/%2/%3x%3/apps/%4.png")
        .arg(FFolder.path(), ThemeName)
        .arg(size)
        .arg(name);
}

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
    const int watch =
        inotify_add_watch(FReads.Get(), QFile::encodeName(folder).constData(), IN_CLOSE_NOWRITE);
    if (watch >= 0)
        FWatchedSizes[watch] = size;
}

std::set<int> IconThemeFolder::TakeSizesRead() {
    std::set<int> sizes;
    if (FReads.Get() < 0)
        return sizes;
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = read(FReads.Get(), buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const auto size = FWatchedSizes.find(event->wd);
            if (size != FWatchedSizes.end() && !(event->mask & IN_ISDIR))
                sizes.insert(size->second);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return sizes;
}

bool IconThemeFolder::Put(const std::vector<QImage>& images) {
    if (!FFolder.isValid())
        return false;
    std::vector<int> sizes = FIndexedSizes;
    for (const QImage& image : images)
        if (std::find(sizes.begin(), sizes.end(), image.width()) == sizes.end())
            sizes.push_back(image.width());
    if (sizes != FIndexedSizes && !WriteIndex(sizes))
        return false;
    const QString name = QStringLiteral("dorrik-face-%1").arg(++FPictures);
    QStringList files;
    for (const QImage& image : images) {
        // A new name: no panel reads the file before it is whole and named to it.
        QFile file(PicturePath(image.width(), name));
        const QByteArray png = UncompressedPng(image);
        const bool written = file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
        files.append(file.fileName());
        if (!written) {
            for (const QString& path : files)
                QFile::remove(path);
            return false;
        }
    }
    for (const QString& path : FPreviousFiles)
        QFile::remove(path);
    FPreviousFiles = std::exchange(FFiles, files);
    FName = name;
    StepFolderTimes();
    return true;
}

void IconThemeFolder::StepFolderTimes() {
    // Strictly later each time, also within one second.
    FFolderTime = std::max(QDateTime::currentSecsSinceEpoch(), FFolderTime + 1);
    const timespec times[2] = {{FFolderTime, 0}, {FFolderTime, 0}};
    for (const QString& folder : {FFolder.path(), FFolder.path() + u'/' + ThemeName})
        utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0);
}

} // namespace platform
