#pragma once
// What the virtual KX40T keeps across power cycles: its mode, each area's name and version,
// and its flash, sector by sector. This is what the state file holds.

#include "drivers/sim/SimSettings.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <vector>

// The flash the virtual KX40T has; a sector that would not fit is refused.
constexpr qint64 kSimFlashCapacity = qint64(16) * 1024 * 1024;
// The largest state file it reads: room for a full flash in base64 and every sector's entry.
constexpr qint64 kSimMaxStateFileSize = qint64(32) * 1024 * 1024;
static_assert(kSimMaxStateFileSize > kSimFlashCapacity * 4 / 3 + 0x10000 * 128,
              "a full flash must fit the state file limit");

struct SimAreaState {
    QByteArray name;
    QByteArray version; // empty while a rewrite of the area is unfinished
};

struct SimDeviceState {
    enum class Mode { Normal, Update };

    Mode mode = Mode::Normal;
    std::vector<SimAreaState> areas;
    std::map<quint16, QByteArray> flash; // sector number -> written bytes; absent when never written

    // A fresh device: normal mode, the configured areas at the initial version, empty flash.
    static SimDeviceState fresh(const SimSettings& settings);

    int indexOfArea(const QByteArray& name) const;
};

// Loads a state file. A missing file is not an error: *exists is set false and *state left alone.
// A file that cannot be read or is damaged gives false and a message naming the file and the fault.
// Anything but a regular file (a link, a FIFO, a device) and a file larger than
// kSimMaxStateFileSize are refused without being read, so a load never blocks.
bool loadSimState(const QString& path, SimDeviceState* state, bool* exists, QString* error);
// The same from the document's bytes; name is used in messages only.
bool parseSimState(const QByteArray& document, const QString& name, SimDeviceState* state, QString* error);

// Writes the state file atomically: unless the whole document reached the disk, the previous
// file stays as it was and the result is false. The new file is made in the same folder and
// renamed over the old one, never through a link: a name that holds anything but a regular
// file is refused. It keeps the old file's mode, and when run as root its owner and group.
bool saveSimState(const QString& path, const SimDeviceState& state, QString* error);

// False with a message when a save could not replace the file: its folder cannot be written, or
// the file is marked read-only (no write permission for anyone; even root keeps its hands off).
bool checkSimStateWritable(const QString& path, QString* error);

// An exclusive hold on a state file, kept until the object dies: a second holder, in this
// process or another, is refused at once, and one of another user is named. The mark is a
// "<file>.lock" beside the file; a link or anything but a regular file there is refused.
class SimStateFileLock {
public:
    // Null with *error when another holder has the file or the mark cannot be made.
    static std::unique_ptr<SimStateFileLock> acquire(const QString& statePath, QString* error);
    ~SimStateFileLock();
    SimStateFileLock(const SimStateFileLock&) = delete;
    SimStateFileLock& operator=(const SimStateFileLock&) = delete;

private:
    SimStateFileLock(QString lockPath, int fd) : m_lockPath(std::move(lockPath)), m_fd(fd) {}
    QString m_lockPath;
    int m_fd;
};
