#pragma once
// The history file: one record per line, appended by every run that reached a device, and
// kept under kHistoryLimitBytes by dropping the oldest records. Several updaters may append
// at once (one per device); each record goes out in one write, and the rare rewrite that
// drops old records happens under a lock that every writer takes.

#include "records/HistoryRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

inline constexpr qint64 kHistoryLimitBytes = 1024 * 1024;

// stateFolder()/history.jsonl
QString historyPath();

// Appends the record; false with *error when the file cannot be written.
bool appendHistory(const QString& path, const HistoryRecord& record, QString* error,
                   qint64 limitBytes = kHistoryLimitBytes);

// Every record of the file, oldest first. A line that is damaged or not a record of ours is
// skipped, with a note for each in *notes. A missing file is an empty history.
QList<HistoryRecord> readHistory(const QString& path, QStringList* notes);
