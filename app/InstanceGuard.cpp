#include "app/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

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

QString instanceRuntimeDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

InstanceGuard::InstanceGuard(const QString& instanceName)
{
    const QString base = QDir(instanceRuntimeDir()).filePath(instanceKey(instanceName));
    lockPath = base + QStringLiteral(".lock");
    serverPath = base + QStringLiteral(".sock");
}

InstanceGuard::~InstanceGuard() = default;

InstanceGuard::Result InstanceGuard::acquire()
{
    if (lock && lock->isLocked())
        return Result::FirstCopy;
    lock = std::make_unique<QLockFile>(lockPath);
    // The lock lives as long as the process; only a dead owner makes it stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return Result::FirstCopy;
    if (lock->error() == QLockFile::LockFailedError)
        return Result::AlreadyRunning;
    return Result::Unavailable;
}
