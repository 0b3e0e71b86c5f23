/*
 * Opens a path only when it names a regular file, without following a final symbolic link and
 * without blocking, and turns each refusal into a readable reason. It also describes file kinds
 * and user ids in words for messages.
 */
#include "drivers/sim/SimFileOpen.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QVarLengthArray>

// The link test comes first, which matters for modes that come from lstat.
QString fileKindText(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISREG(mode))
        return QStringLiteral("a regular file");
    return QStringLiteral("an unknown kind of file");
}

QString notRegularText(mode_t mode)
{
    return QStringLiteral("it is %1, not a regular file").arg(fileKindText(mode));
}

QString userText(uid_t uid)
{
    // sysconf may return -1 when there is no fixed limit, and 1024 bytes is used then. When the
    // entry does not fit or the uid has no entry, only the number is shown.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QVarLengthArray<char, 1024> buffer(size > 0 ? int(size) : 1024);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found)
        return QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QStringLiteral("uid %1").arg(uid);
}

int openRegularFile(const QString& path, int flags, mode_t mode, QString* why, bool* missing)
{
    if (missing)
        *missing = false;
    const QByteArray native = QFile::encodeName(path);
    // No following a link in the name's last place, and no waiting: opening a FIFO would wait
    // for its other end, with the signals that could end the wait held back meanwhile.
    const int fd = ::open(native.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) {
        const int e = errno;
        // For every failure except a missing file, lstat checks what the name holds. If it is not
        // a regular file, that becomes the reason; otherwise strerror's text is used. errno is
        // restored afterwards because lstat may have changed it.
        struct stat named {};
        if (e == ENOENT && missing)
            *missing = true;
        // A link gives ELOOP, a FIFO without a reader ENXIO: say what is there instead.
        if (e != ENOENT && ::lstat(native.constData(), &named) == 0 && !S_ISREG(named.st_mode))
            *why = notRegularText(named.st_mode);
        else
            *why = QString::fromLocal8Bit(std::strerror(e));
        errno = e;
        return -1;
    }
    struct stat opened {};
    // open succeeds on some non-regular files, such as a folder opened read-only, so the opened
    // descriptor itself is checked and decides the result.
    if (::fstat(fd, &opened) != 0) {
        const int e = errno;
        *why = QString::fromLocal8Bit(std::strerror(e));
        ::close(fd);
        errno = e;
        return -1;
    }
    if (!S_ISREG(opened.st_mode)) {
        *why = notRegularText(opened.st_mode);
        ::close(fd);
        // No call failed here, so EINVAL stands for a file that is not regular.
        errno = EINVAL;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    // Blocking mode is restored only once the file is known to be regular.
    if (status != -1)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}
