#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes the folder refuse new files while it lives: by its mode, and where that does not bind
// (the tests run as root) by the file system's immutable flag. Files in it stay writable.
class FolderClosedToNewFiles {
public:
    explicit FolderClosedToNewFiles(const QString& folder) : FFolder(QFile::encodeName(folder)) {
        ::chmod(FFolder.constData(), 0555);
        if (!Refuses())
            FImmutable = SetImmutable(true);
    }
    ~FolderClosedToNewFiles() {
        if (FImmutable)
            SetImmutable(false);
        ::chmod(FFolder.constData(), 0700);
    }
    FolderClosedToNewFiles(const FolderClosedToNewFiles&) = delete;
    FolderClosedToNewFiles& operator=(const FolderClosedToNewFiles&) = delete;

    // The system's reason for refusing a new file, or 0 when the folder still takes one.
    int Refuses() const {
        const QByteArray probe = FFolder + "/probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        ::close(fd);
        ::unlink(probe.constData());
        return 0;
    }

private:
    bool SetImmutable(bool on) const {
        const int fd = ::open(FFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                           ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0)
            ::close(fd);
        return done;
    }

    QByteArray FFolder;
    bool FImmutable = false;
};
