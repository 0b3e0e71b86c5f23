#pragma once
// One running copy per executable file and user. The mark is a lock file in a folder private
// to the user, named by a hash of the instance name, held for the life of the process.

#include <QString>

#include <memory>

class QLockFile;

// The running executable's full path, read without an application object. argv0 serves
// only where the system cannot name the executable.
QString runningExecutablePath(const char* argv0 = nullptr);

// The instance name: the path cut to 254 characters, lower-cased, every backslash removed.
// The whole path takes part, so copies in different folders do not block each other.
QString instanceNameFromPath(const QString& path);

// A file-name-safe key for the instance name, shared by the lock and the activation socket.
QString instanceKey(const QString& instanceName);

// Folder for the lock and socket, private to the user: $XDG_RUNTIME_DIR when it is one (a
// folder owned by this user that nobody else may enter), else "kx40t-updater-<uid>" in the temp
// dir, made with mode 0700. Empty when no such folder can be had (someone else made that
// folder, or opened it up): the program then runs without the guard rather than trust it.
QString instanceRuntimeDir();

// True when path is a folder (not a link) owned by this user that no one else may use.
bool isPrivateFolder(const QString& path);

class InstanceGuard {
public:
    enum class Result {
        FirstCopy,      // the lock is ours until this object dies
        AlreadyRunning, // another live process holds it
        Unavailable,    // the lock could not be made; run without the guard
    };

    explicit InstanceGuard(const QString& instanceName);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    Result acquire();
    QString lockFilePath() const { return lockPath; }
    // Where the first copy listens for activation requests.
    QString activationServerPath() const { return serverPath; }

private:
    QString lockPath;
    QString serverPath;
    std::unique_ptr<QLockFile> lock;
};
