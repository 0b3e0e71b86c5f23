#pragma once
// Collects one run for the history while it happens and, when it ends, writes the run's log
// (failed or stopped runs only) and appends its record. Both front ends feed it the same way.

#include "records/HistoryRecord.h"
#include "records/TraceLog.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

class RunRecorder {
public:
    // frontEnd: "cli" or "window". folder: where history.jsonl and logs/ live.
    RunRecorder(const QString& frontEnd, const QString& programVersion, const QString& folder);

    // The run starts now; the trace log starts with it.
    void begin();
    // The trace of this run; captureTrace() fills it.
    TraceLog& trace() { return traceLog; }

    void setDevice(const QString& location, const QString& serial, const QString& model);
    // The device's own model name, once it has given one (it is only asked when entering update mode).
    void setDeviceModel(const QString& model) { record.model = model; }
    void setImage(const QList<ImageArea>& areas) { record.image = areas; }
    // The device's versions before the update, and which areas will be written.
    void setVersionsBefore(const QList<ImageArea>& device, const QStringList& toWrite);
    void setVersionsAfter(const QList<ImageArea>& device);
    void setSleepHeld(bool held) { record.sleepHeld = held; }
    // Whether a device was reached; a run that never reached one leaves no record.
    bool reachedDevice() const { return reached; }

    struct Written {
        QString logPath;       // failed or stopped runs: the log file, when it could be written
        QStringList problems;  // what could not be written, for the user
    };
    // Ends the run: result is updated, current, failed or stopped. Call once.
    Written finish(const QString& result, const QString& error = QString(),
                   const QString& failedRequest = QString());

    const HistoryRecord& current() const { return record; }

private:
    QString folder;
    HistoryRecord record;
    TraceLog traceLog;
    QElapsedTimer clock;
    bool reached = false;
    bool finished = false;
};
