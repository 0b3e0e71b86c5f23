#pragma once
// kx40t-update --history: the recorded updates, oldest first, as a table or as JSON lines.

#include "records/HistoryRecord.h"

#include <QList>
#include <QString>

#include <cstdio>

// The table's lines (heading first), one per record.
QStringList historyTable(const QList<HistoryRecord>& records);

// Prints the history at path; notes on skipped lines go to err. Returns the exit code.
int printHistory(const QString& path, bool json, std::FILE* out, std::FILE* err);
