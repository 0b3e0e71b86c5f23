#pragma once
// The engine's trace of one run, kept in memory with the time of each line, so that a run
// that fails can leave its details behind while a run that succeeds writes nothing.

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <mutex>

class TraceLog {
public:
    // Past this size the oldest lines go; the end of a run is what explains its failure.
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;

    // Forgets earlier lines and starts the clock at now.
    void start();
    // Thread-safe: trace lines come from the receive thread too.
    void append(const QString& line);
    // The whole trace: a header with the start time, then each line after its seconds since start.
    QByteArray text() const;

private:
    mutable std::mutex lock;
    QDateTime startUtc;
    QElapsedTimer clock;
    QByteArray lines;
    bool dropped = false;
};

// Routes every Qt message into log too (the handler that was installed still gets it); null
// restores that handler. The log must outlive the capture.
void captureTrace(TraceLog* log);

// Writes a failed run's trace to <folder>/<UTC time>-<location>.log (0600 in a 0700 folder) and
// keeps the kKeptLogs newest logs there. Returns the file's path; empty with *error on failure.
inline constexpr int kKeptLogs = 20;
QString writeRunLog(const QString& folder, const QDateTime& whenUtc, const QString& location,
                    const QByteArray& text, QString* error);
// stateFolder()/logs
QString runLogFolder();
