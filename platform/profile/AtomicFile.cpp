#include "platform/profile/AtomicFile.h"

#include "platform/rtl/Descriptor.h"

#include <QFile>
#include <cctype>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char SavingMark[] = ".saving-";
constexpr qsizetype UniqueLength = 6; // the XXXXXX that mkstemp fills in
constexpr int MaxLinks = 40;          // as many as the system follows in one path

std::error_code LastError() {
    return {errno, std::system_category()};
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

QByteArray FolderOf(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
}

// A link to the settings file stays a link, also a link to a link: the file at the end of the
// chain is the one replaced. Nothing for a chain that does not end.
std::optional<QByteArray> TargetOf(const QString& path) {
    QByteArray target = QFile::encodeName(path);
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(target.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.constData(), link.data(), link.size());
        if (length < 0 || length >= link.size())
            return target;
        link.truncate(length);
        target = link.startsWith('/') ? link : FolderOf(target) + '/' + link;
    }
    return std::nullopt;
}

// A file the user made read-only stays so, also for the superuser, whom the system would let
// write it; so does a file this user may not write.
bool MayNotBeWritten(const QByteArray& target) {
    struct stat info {};
    if (::stat(target.constData(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0 ||
           (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES);
}

// The mode a file made by the user would get: the old file's, or the default under the umask.
mode_t ModeFor(const QByteArray& target) {
    struct stat old {};
    if (::stat(target.constData(), &old) == 0)
        return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool IsRegularFile(const QByteArray& target) {
    struct stat info {};
    return ::stat(target.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Once renamed, the new name must survive a crash too.
void SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Used only where the folder takes no new file. The room a longer text needs is taken before
// the first byte changes, so a full disk stops the save with the old contents whole.
std::error_code OverwriteInPlace(const QByteArray& target, const QByteArray& bytes) {
    Descriptor file(::open(target.constData(), O_WRONLY | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0)
        return LastError();
    if (bytes.size() > info.st_size &&
        ::fallocate(file.Get(), 0, info.st_size, bytes.size() - info.st_size) != 0 &&
        errno != EOPNOTSUPP)
        return LastError();
    if (!WriteAll(file.Get(), bytes) || ::ftruncate(file.Get(), bytes.size()) != 0 ||
        ::fsync(file.Get()) != 0)
        return LastError();
    return {};
}

bool IsLeftoverName(QByteArrayView entry, QByteArrayView prefix) {
    if (entry.size() != prefix.size() + UniqueLength || !entry.startsWith(prefix))
        return false;
    for (char c : entry.sliced(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void RemoveLeftoversOf(const QByteArray& target) {
    DIR* folder = ::opendir(FolderOf(target).constData());
    if (!folder)
        return;
    const QByteArray prefix = target.mid(target.lastIndexOf('/') + 1) + SavingMark;
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsLeftoverName(entry->d_name, prefix))
            continue;
        // A save that is still running holds its file locked; only a dead one's can be taken.
        const Descriptor file(::openat(::dirfd(folder), entry->d_name,
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (file.Get() >= 0 && ::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

} // namespace

std::optional<QByteArray> ReadRegularFile(const QString& path, std::error_code& error) {
    error.clear();
    Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0) {
        error = LastError();
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                           : std::errc::invalid_argument);
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = LastError();
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

QString FileBehindLinks(const QString& path) {
    return QFile::decodeName(TargetOf(path).value_or(QFile::encodeName(path)));
}

std::error_code ReplaceFileContents(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    const std::optional<QByteArray> found = TargetOf(path);
    if (!found)
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    const QByteArray& target = *found;
    if (MayNotBeWritten(target))
        return std::make_error_code(std::errc::permission_denied);
    RemoveLeftoversOf(target);
    QByteArray temp = target + SavingMark + QByteArray(UniqueLength, 'X');
    Descriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.Get() < 0) {
        const std::error_code cannotCreate = LastError();
        return IsRegularFile(target) ? OverwriteInPlace(target, bytes) : cannotCreate;
    }
    // Renamed while still locked, so that no other save's clean-up can take it meanwhile.
    if (::flock(file.Get(), LOCK_EX) != 0 || ::fchmod(file.Get(), ModeFor(target)) != 0 ||
        !WriteAll(file.Get(), bytes) || ::fsync(file.Get()) != 0 ||
        ::rename(temp.constData(), target.constData()) != 0) {
        const std::error_code error = LastError();
        ::unlink(temp.constData());
        return error;
    }
    SyncFolder(FolderOf(target));
    return {};
}

void RemoveLeftoverSaves(const QString& path) {
    if (const std::optional<QByteArray> target = TargetOf(path); target && !path.isEmpty())
        RemoveLeftoversOf(*target);
}

} // namespace platform
