#include "drivers/sim/SimDeviceState.h"

#include "drivers/sim/SimFileOpen.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both values are written on save and must match exactly on load; a file with any other name or
// version is refused as damaged, so changing either makes existing state files unreadable.
constexpr const char* kFormatName = "kx40t-virtual-device-state";
constexpr int kFormatVersion = 1;

// Used for documents that were read but are malformed; files that could not be read at all get the
// "cannot read" message in loadSimState instead.
QString describe(const QString& path, const QString& why)
{
    return QStringLiteral("KX40T_SIM_STATE: \"%1\" is damaged: %2").arg(path, why);
}

} // namespace

// Builds one area per entry of settings.areas, in the same order, each at settings.initialVersion;
// mode stays Normal and flash stays empty. Duplicate names in the settings are not checked here.
SimDeviceState SimDeviceState::fresh(const SimSettings& settings)
{
    SimDeviceState s;
    for (const QByteArray& name : settings.areas)
        s.areas.push_back({name, settings.initialVersion});
    return s;
}

// Linear search by exact byte equality that returns the first match, or -1 when absent;
// parseSimState relies on that -1 to reject duplicate area names.
int SimDeviceState::indexOfArea(const QByteArray& name) const
{
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i].name == name)
            return int(i);
    return -1;
}

// *exists is false only for a missing file, and then the result is true with *state untouched. It
// is set true as soon as the name exists, even if the open then fails, so the caller can tell "no
// file" from "unreadable file".
bool loadSimState(const QString& path, SimDeviceState* state, bool* exists, QString* error)
{
    const auto cannotRead = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("KX40T_SIM_STATE: cannot read \"%1\": %2").arg(path, why);
        return false;
    };
    *exists = false;
    QString why;
    bool missing = false;
    // The missing flag tells an absent name apart from every other open failure.
    const int fd = openRegularFile(path, O_RDONLY, 0, &why, &missing);
    if (fd < 0) {
        if (missing)
            return true;
        *exists = true;
        return cannotRead(why);
    }
    *exists = true;
    QFile file;
    // With AutoCloseHandle the QFile takes over the descriptor only when open succeeds; on failure
    // the descriptor is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return cannotRead(file.errorString());
    }
    struct stat st {};
    // fstat on the already open descriptor measures the same file that will be read, not whatever
    // the name points to later.
    if (::fstat(fd, &st) != 0)
        return cannotRead(QString::fromLocal8Bit(std::strerror(errno)));
    if (st.st_size > kSimMaxStateFileSize)
        return cannotRead(QStringLiteral("%1 bytes is more than the %2 bytes a state file can hold")
                              .arg(qint64(st.st_size)).arg(kSimMaxStateFileSize));
    // The file may still grow while it is read; never take in more than the limit.
    const QByteArray document = file.read(kSimMaxStateFileSize + 1);
    // Reading one byte past the limit is how growth is detected: with a 32 MiB limit, a read that
    // returns 32 MiB + 1 bytes is refused.
    if (document.size() > kSimMaxStateFileSize)
        return cannotRead(QStringLiteral("it grew past the %1 bytes a state file can hold").arg(kSimMaxStateFileSize));
    return parseSimState(document, path, state, error);
}

// All checks fill the local s, which is moved into *state only at the end, so on any failure the
// caller's state is unchanged.
bool parseSimState(const QByteArray& document, const QString& path, SimDeviceState* state, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = describe(path, why);
        return false;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(document, &parseError);
    if (doc.isNull())
        return fail(QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset));
    // A valid JSON array rather than an object gives an empty object here, which then fails the
    // format check.
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormatName))
        return fail(QStringLiteral("not a virtual KX40T state"));
    // toInt(-1) turns a missing or non-integer value into -1, which can never equal the supported
    // version.
    if (root.value(QLatin1String("formatVersion")).toInt(-1) != kFormatVersion)
        return fail(QStringLiteral("unknown format version"));

    SimDeviceState s;
    const QString mode = root.value(QLatin1String("mode")).toString();
    if (mode == QLatin1String("normal"))
        s.mode = SimDeviceState::Mode::Normal;
    else if (mode == QLatin1String("update"))
        s.mode = SimDeviceState::Mode::Update;
    else
        return fail(QStringLiteral("mode must be \"normal\" or \"update\""));

    const QJsonValue areas = root.value(QLatin1String("areas"));
    // At least one area is required; an empty array counts as damaged.
    if (!areas.isArray() || areas.toArray().isEmpty())
        return fail(QStringLiteral("no areas"));
    for (const QJsonValue& v : areas.toArray()) {
        const QJsonObject a = v.toObject();
        const QJsonValue name = a.value(QLatin1String("name"));
        const QJsonValue version = a.value(QLatin1String("version"));
        if (!name.isString() || !version.isString())
            return fail(QStringLiteral("an area lacks its name or version"));
        // The device must be able to report both; anything but 7-bit text never reaches the wire.
        if (!simSendableText(name.toString()) || !simSendableText(version.toString()))
            return fail(QStringLiteral("area \"%1\" has a name or version that is not ASCII").arg(name.toString()));
        SimAreaState area{name.toString().toLatin1(), version.toString().toLatin1()};
        // The name must be 1 to 8 bytes and the version 0 to 8 bytes; an empty version is accepted
        // because it marks an unfinished rewrite. Checking indexOfArea against the areas already
        // accepted rejects a second area with the same name.
        if (area.name.isEmpty() || area.name.size() > 8 || area.version.size() > 8 || s.indexOfArea(area.name) >= 0)
            return fail(QStringLiteral("area \"%1\" has a bad name or version").arg(name.toString()));
        s.areas.push_back(area);
    }

    const QJsonValue flash = root.value(QLatin1String("flash"));
    if (!flash.isArray())
        return fail(QStringLiteral("no flash"));
    qint64 flashBytes = 0;
    for (const QJsonValue& v : flash.toArray()) {
        const QJsonObject f = v.toObject();
        const int sector = f.value(QLatin1String("sector")).toInt(-1);
        const QJsonValue data = f.value(QLatin1String("data"));
        // A missing or non-integer sector reads as -1. The 0..0xFFFF range makes the quint16 cast
        // below exact.
        if (sector < 0 || sector > 0xFFFF || !data.isString())
            return fail(QStringLiteral("a flash sector lacks its number or data"));
        // With AbortOnBase64DecodingErrors, stray characters fail the decode instead of being
        // skipped, and the result then tests false.
        const auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(QStringLiteral("the data of sector %1 is not base64").arg(sector));
        // Running total over all sectors, checked after each one, so loading fails at the first
        // sector that takes the sum past kSimFlashCapacity.
        flashBytes += decoded.decoded.size();
        if (flashBytes > kSimFlashCapacity)
            return fail(QStringLiteral("the flash holds more than %1 bytes").arg(kSimFlashCapacity));
        // emplace leaves an existing entry untouched and reports false, which is how a repeated
        // sector number is caught.
        if (!s.flash.emplace(quint16(sector), *decoded).second)
            return fail(QStringLiteral("sector %1 appears twice").arg(sector));
    }
    *state = std::move(s);
    return true;
}

bool saveSimState(const QString& path, const SimDeviceState& state, QString* error)
{
    QJsonObject root;
    root.insert(QLatin1String("format"), QLatin1String(kFormatName));
    root.insert(QLatin1String("formatVersion"), kFormatVersion);
    root.insert(QLatin1String("mode"), state.mode == SimDeviceState::Mode::Update ? QLatin1String("update")
                                                                                 : QLatin1String("normal"));
    QJsonArray areas;
    for (const SimAreaState& a : state.areas) {
        QJsonObject o;
        o.insert(QLatin1String("name"), QString::fromLatin1(a.name));
        o.insert(QLatin1String("version"), QString::fromLatin1(a.version));
        areas.append(o);
    }
    root.insert(QLatin1String("areas"), areas);
    QJsonArray flash;
    // std::map iterates in ascending sector order, so the same state always produces the same
    // document.
    for (const auto& [sector, data] : state.flash) {
        QJsonObject o;
        o.insert(QLatin1String("sector"), int(sector));
        o.insert(QLatin1String("data"), QString::fromLatin1(data.toBase64()));
        flash.append(o);
    }
    root.insert(QLatin1String("flash"), flash);

    const QByteArray document = QJsonDocument(root).toJson(QJsonDocument::Indented);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("KX40T_SIM_STATE: cannot write \"%1\": %2").arg(path, why);
        return false;
    };
    const auto systemError = [] { return QString::fromLocal8Bit(std::strerror(errno)); };

    // Everything happens by name inside the folder's descriptor, so no name is looked up
    // twice: whoever may write the folder cannot redirect the save elsewhere with a link.
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    // O_DIRECTORY makes the open fail unless the path is a directory; every later lookup is
    // relative to this descriptor.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail(QStringLiteral("its folder cannot be opened: %1").arg(systemError()));
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });

    struct stat previous {};
    // With AT_SYMLINK_NOFOLLOW a link at the name is examined itself, and because it is not a
    // regular file it is refused. ENOENT means the save creates a new file.
    const bool replacing = ::fstatat(folder, name.constData(), &previous, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing && errno != ENOENT)
        return fail(systemError());
    if (replacing && !S_ISREG(previous.st_mode))
        return fail(notRegularText(previous.st_mode));

    // The new file is made beside the old one and takes its place whole: unless the whole
    // document reached the disk, the previous file stays as it was.
    QByteArray temporary;
    int fd = -1;
    // Up to 64 random names are tried; only EEXIST retries, and any other error stops at once.
    // O_EXCL with O_NOFOLLOW guarantees a newly made file. When replacing, it starts at 0600
    // because the old mode is applied afterwards; otherwise 0666 is reduced by the umask.
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        temporary = name + ".new-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                      replacing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(QStringLiteral("cannot create a new file beside it: %1").arg(systemError()));
    bool keepTemporary = false;
    // Closes the descriptor if it is still open and removes the temporary name unless the rename
    // has already consumed it.
    const auto cleanUp = qScopeGuard([&] {
        if (fd >= 0)
            ::close(fd);
        if (!keepTemporary)
            ::unlinkat(folder, temporary.constData(), 0);
    });

    // The file stays its owner's, with its mode: a run as root must not take a user's file.
    if (replacing) {
        // Ownership is copied only when running as effective root and the owner or group differs;
        // other users cannot give files away.
        if (::geteuid() == 0 && (previous.st_uid != ::geteuid() || previous.st_gid != ::getegid())
            && ::fchown(fd, previous.st_uid, previous.st_gid) != 0)
            return fail(QStringLiteral("cannot give the new file the owner of the old: %1").arg(systemError()));
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        if (::fchmod(fd, previous.st_mode & 07777) != 0)
            return fail(QStringLiteral("cannot give the new file the mode of the old: %1").arg(systemError()));
    }

    qint64 written = 0;
    QString shortWrite;
    // Loops over partial writes and retries on EINTR; a write that returns 0 is treated as a full
    // disk.
    while (written < document.size()) {
        const ssize_t n = ::write(fd, document.constData() + written, size_t(document.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            shortWrite = n < 0 ? systemError() : QStringLiteral("the disk took no more");
            break;
        }
        written += n;
    }
    // The truncated document must never replace the file.
    if (written != document.size())
        return fail(QStringLiteral("only %1 of %2 bytes written (%3)").arg(written).arg(document.size()).arg(shortWrite));
    // The data is forced to disk before the rename, so the name never points at content that has
    // not been flushed.
    if (::fsync(fd) != 0 && errno != EINVAL) // EINVAL: a file system that cannot sync
        return fail(systemError());
    // close can report delayed write errors. fd is reset so the cleanup guard does not close the
    // descriptor a second time.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(systemError());

    // Something else may have taken the name since the load; it is not overwritten.
    struct stat now {};
    // If the name has vanished meanwhile, fstatat fails and the rename still goes ahead.
    if (::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode))
        return fail(notRegularText(now.st_mode));
    // Both names are in the same folder, so renameat replaces the old file in one step.
    if (::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
        return fail(systemError());
    keepTemporary = true;
    return true;
}

// A missing file passes. An existing one must be a regular file with at least one write bit set,
// and must also be writable for the caller according to access. The folder needs write and search
// permission, because the save creates and renames a file there.
bool checkSimStateWritable(const QString& path, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("KX40T_SIM_STATE: \"%1\" cannot be written: %2").arg(path, why);
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(notRegularText(st.st_mode));
        // access grants root write permission even on a file with no write bits, so the mode-bit
        // test is what refuses read-only files for root.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0)
            return fail(QStringLiteral("the file is read-only"));
    }
    // Every save replaces the file through a new one in the same folder.
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return fail(QStringLiteral("its folder \"%1\" is not writable (%2)").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

// Loops until the lock is held on a mark that is still the file at its name.
std::unique_ptr<SimStateFileLock> SimStateFileLock::acquire(const QString& statePath, QString* error)
{
    const QString lockPath = statePath + QStringLiteral(".lock");
    const QByteArray native = QFile::encodeName(lockPath);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("KX40T_SIM_STATE: \"%1\" %2").arg(statePath, why);
        return nullptr;
    };
    const auto heldByAnotherUser = [&](uid_t owner) {
        return fail(QStringLiteral("is in use by another user: its lock \"%1\" belongs to %2")
                        .arg(lockPath, userText(owner)));
    };
    for (;;) {
        QString why;
        // O_CREAT without O_EXCL reuses an existing mark.
        const int fd = openRegularFile(lockPath, O_RDWR | O_CREAT, 0644, &why);
        if (fd < 0) {
            // Another user's mark that we may not open (or, in a shared sticky folder, not even
            // as root) stands for that user's hold.
            struct stat named {};
            // A permission failure on a regular mark owned by someone else is reported as that
            // user's hold.
            if ((errno == EACCES || errno == EPERM) && ::lstat(native.constData(), &named) == 0
                && S_ISREG(named.st_mode) && named.st_uid != ::geteuid())
                return heldByAnotherUser(named.st_uid);
            return fail(QStringLiteral("cannot be locked: \"%1\": %2").arg(lockPath, why));
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0) {
            const int e = errno;
            ::close(fd);
            return fail(QStringLiteral("cannot be locked: %1").arg(QString::fromLocal8Bit(std::strerror(e))));
        }
        // LOCK_NB fails at once with EWOULDBLOCK instead of waiting. flock conflicts between
        // separate opens even within one process, so a second device in this process is refused as
        // well.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK && held.st_uid != ::geteuid())
                return heldByAnotherUser(held.st_uid);
            if (e == EWOULDBLOCK)
                return fail(QStringLiteral("is in use by another virtual KX40T (another process, or another device of this one)"));
            return fail(QStringLiteral("cannot be locked: %1").arg(QString::fromLocal8Bit(std::strerror(e))));
        }
        // The previous holder removes the mark when it lets go; a lock on a removed mark is no lock.
        struct stat named {};
        // A mismatch in device or inode means the previous holder unlinked the mark between the
        // open and the flock; this descriptor is closed and a fresh mark is opened.
        if (::lstat(native.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            return std::unique_ptr<SimStateFileLock>(new SimStateFileLock(lockPath, fd));
        ::close(fd);
    }
}

// The mark is unlinked before the descriptor is closed, so a waiting process that opened the old
// mark fails the inode check in acquire and retries.
SimStateFileLock::~SimStateFileLock()
{
    // Removed while still held, so nobody can take a lock on the name that is about to vanish.
    ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_fd);
}
