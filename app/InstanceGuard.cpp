#include "app/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The designed buffer holds 255 characters including the terminator.
constexpr int kMaxPathChars = 254;
} // namespace

QString runningExecutablePath(const char* argv0)
{
    // QCoreApplication::applicationFilePath needs the application object, which a second
    // copy never builds.
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!path.isEmpty() || !argv0)
        return path;
    return QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
}

QString instanceNameFromPath(const QString& path)
{
    QString name = path.left(kMaxPathChars).toLower();
    name.remove(QLatin1Char('\\'));
    return name;
}

QString instanceKey(const QString& instanceName)
{
    const QByteArray digest =
        QCryptographicHash::hash(instanceName.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("kx40t-updater-") + QString::fromLatin1(digest.toHex());
}

bool isPrivateFolder(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString instanceRuntimeDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    // The shared temp dir would let any user's copy, or any planted lock, stand for ours.
    const QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("kx40t-updater-%1").arg(::geteuid()));
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(own) ? own : QString();
}

InstanceGuard::InstanceGuard(const QString& instanceName)
{
    const QString folder = instanceRuntimeDir();
    if (folder.isEmpty())
        return; // no lock: acquire() says Unavailable
    const QString base = QDir(folder).filePath(instanceKey(instanceName));
    lockPath = base + QStringLiteral(".lock");
    serverPath = base + QStringLiteral(".sock");
}

InstanceGuard::~InstanceGuard() = default;

InstanceGuard::Result InstanceGuard::acquire()
{
    if (lock && lock->isLocked())
        return Result::FirstCopy;
    if (lockPath.isEmpty())
        return Result::Unavailable;
    lock = std::make_unique<QLockFile>(lockPath);
    // The lock lives as long as the process; only a dead owner makes it stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return Result::FirstCopy;
    if (lock->error() == QLockFile::LockFailedError)
        return Result::AlreadyRunning;
    return Result::Unavailable;
}
