#pragma once
// Human-readable listing of an update file: every header field, every sector with its stored
// and recomputed checksum, the CRC, and a last line "valid" or "invalid: <reason>".

#include <QString>
#include <QTextStream>

// Loads `path` as the updater does and writes the listing to `out`. True when the file loads.
bool inspectUpdateFile(const QString& path, QTextStream& out);
