#pragma once
// One update run as the history keeps it: one JSON object per line of history.jsonl.
// It names the device and versions, never anything secret.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

struct AreaHistory {
    QString area;
    QString before;   // the device's version before the run; empty when it reported none
    QString after;    // after the restart; empty when the run did not get that far
    bool written = false;
};

struct ImageArea {
    QString area;
    QString version;
};

struct HistoryRecord {
    QDateTime start;  // UTC
    QDateTime end;    // UTC
    QString programVersion;
    QString frontEnd;  // "cli" or "window"
    QString location;
    QString serial;
    QString model;
    QList<AreaHistory> areas;
    QList<ImageArea> image;
    QString result;         // updated, current, failed or stopped
    QString error;          // failed: the text the user was shown
    QString failedRequest;  // failed: the request that failed
    qint64 durationMs = 0;
    bool sleepHeld = false;
    QString log;            // failed or stopped: the run's log file
};

// The results a record may carry.
bool isKnownResult(const QString& result);

QJsonObject historyToJson(const HistoryRecord& record);
// False with *why when the object is not a history record of this program (a foreign or
// damaged line).
bool historyFromJson(const QJsonObject& object, HistoryRecord* record, QString* why);
