#pragma once
// What a run over several KX40Ts says at its end: one row per unit, and the exit code.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>

struct UnitSummary {
    QString location;
    QString serial;
    QStringList before;   // the device's versions per area when the run started ("-": none read)
    QStringList after;    // and after its restart; empty when it was not read again
    int exitCode = -1;    // the unit's own run's, as a single run would end
    QString kind;         // updated, current, update-available, stopped, interrupted, failed, ...
    QString message;      // what the user is told (English); for a failure the window's text
    QString messageId;    // its identifier, as the unit's run gave it
    qint64 elapsedMs = 0;
    bool ended = false;
};

// The table's word for how a unit ended: "updated", "current", "update available: MAIN",
// "stopped", or "failed: " and the user's message on one line.
QString unitResultText(const UnitSummary& unit);
// The same in the user's language, for people to read.
QString shownUnitResultText(const UnitSummary& unit);

// 0 when every unit runs the image's firmware, 10 (--check) when any has an update waiting and
// none failed, 128 + the signal when units were stopped by one and none failed, 1 when any
// failed, 2 when there were none.
int unitsExitCode(const QList<UnitSummary>& units);

// A unit's time as people read it: "12.3 s".
QString shownSeconds(qint64 ms);

// The table in the user's language: location, serial, versions before -> after, time, result.
// Device text is escaped.
void printUnitsTable(std::FILE* out, const QList<UnitSummary>& units);

// The same as one JSON object ("summary" event).
QJsonObject unitsSummaryEvent(const QList<UnitSummary>& units, int exitCode);

// Updates the summary with one event of the unit's run.
void noteUnitEvent(UnitSummary* unit, const QJsonObject& event);
