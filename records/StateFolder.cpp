/*
 * Chooses the per-user folder for the updater's lasting files and creates folders with owner-only
 * access.
 */
#include "records/StateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString stateFolder()
{
    // An unset or empty variable falls back to the home default; cleanPath folds doubled or
    // trailing slashes.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // Relative paths are to be ignored, as for every XDG variable.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/kx40t-updater"));
}

bool makePrivateFolder(const QString& path, QString* error)
{
    if (!QDir().mkpath(path)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    // Set even when the folder already existed, so wider access on an old folder is narrowed to
    // 0700.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        if (error)
            *error = QStringLiteral("cannot make %1 private").arg(path);
        return false;
    }
    return true;
}
