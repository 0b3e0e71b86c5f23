/*
 * Fills one HistoryRecord over a run and writes it when the run ends. The constructor sets the
 * front end and program version, and begin() stamps the UTC start and starts both the elapsed
 * clock and the trace. setDevice and setVersionsBefore mark the device as reached; without that,
 * finish() writes nothing. finish() saves the trace under folder/logs only for failed or stopped
 * results, then appends the record to folder/history.jsonl, collecting each write's failure as a
 * problem instead of stopping.
 */
#include "records/RunRecorder.h"

#include "records/History.h"

#include <algorithm>

RunRecorder::RunRecorder(const QString& frontEnd, const QString& programVersion, const QString& where)
    : folder(where)
{
    record.frontEnd = frontEnd;
    record.programVersion = programVersion;
}

void RunRecorder::begin()
{
    record.start = QDateTime::currentDateTimeUtc();
    clock.start();
    traceLog.start();
}

void RunRecorder::setDevice(const QString& location, const QString& serial, const QString& model)
{
    reached = true;
    record.location = location;
    record.serial = serial;
    record.model = model;
}

void RunRecorder::setVersionsBefore(const QList<ImageArea>& device, const QStringList& toWrite)
{
    reached = true;
    // The list is rebuilt, so a second call replaces the first rather than adding to it; each area
    // is marked written when its name is in toWrite.
    record.areas.clear();
    for (const ImageArea& a : device)
        record.areas.append({a.area, a.version, QString(), toWrite.contains(a.area)});
    // An area the image writes but the device did not report.
    for (const QString& name : toWrite) {
        // Example: device areas A and B with toWrite {B, C} give A (not written), B (written) and
        // C (written, no version before).
        const bool listed = std::any_of(record.areas.cbegin(), record.areas.cend(),
                                        [&name](const AreaHistory& a) { return a.area == name; });
        if (!listed)
            record.areas.append({name, QString(), QString(), true});
    }
}

void RunRecorder::setVersionsAfter(const QList<ImageArea>& device)
{
    for (const ImageArea& a : device) {
        auto it = std::find_if(record.areas.begin(), record.areas.end(),
                               [&a](const AreaHistory& h) { return h.area == a.area; });
        // An area reported only after the update is added with no before version and not marked
        // written; a known area only gets its after version.
        if (it == record.areas.end())
            record.areas.append({a.area, QString(), a.version, false});
        else
            it->after = a.version;
    }
}

RunRecorder::Written RunRecorder::finish(const QString& result, const QString& error, const QString& failedRequest)
{
    Written written;
    // A second call, or a run that never reached a device, returns an empty Written and leaves the
    // files alone.
    if (finished || !reached)
        return written;
    finished = true;
    // Without an earlier begin() the start is taken now, so the duration comes out near zero and
    // the trace starts empty.
    if (!record.start.isValid())
        begin();
    record.end = QDateTime::currentDateTimeUtc();
    record.durationMs = clock.elapsed();
    record.result = result;
    record.error = error;
    record.failedRequest = failedRequest;
    if (result == QLatin1String("failed") || result == QLatin1String("stopped")) {
        QString problem;
        // The file name comes from the start time and the location; an empty location is written
        // as unknown.
        written.logPath = writeRunLog(folder + QStringLiteral("/logs"), record.start, record.location,
                                      traceLog.text(), &problem);
        if (written.logPath.isEmpty())
            written.problems.append(QStringLiteral("the run's log was not kept: %1").arg(problem));
        record.log = written.logPath;
    }
    QString problem;
    if (!appendHistory(folder + QStringLiteral("/history.jsonl"), record, &problem))
        written.problems.append(QStringLiteral("the run was not added to the history: %1").arg(problem));
    return written;
}
