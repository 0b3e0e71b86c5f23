#pragma once
// A whole update driven step by step through SimHost, in the order the updater's engine uses:
// update-mode entry, model name (then the entry reply), versions, compound metadata for more
// than one area, then per area metadata, per sector setting, blocks, area status and the write,
// the area checksum, and last the restart. Every reply is checked as it arrives.

#include "SimHost.h"

#include <QList>
#include <QString>

class UpdateFile;
struct VersionRecord;

struct ScriptOptions {
    int sectorsBeforeStop = -1;  // stop after writing this many sectors in all (-1: never)
    bool restart = true;
};

struct ScriptResult {
    bool ok = false;
    QString failure;             // which step went wrong, and how
    QList<VersionRecord> versionsBefore;
    QList<VersionRecord> versionsAfter; // after the restart
};

ScriptResult runScriptedUpdate(SimHost& host, const UpdateFile& file, const ScriptOptions& options = {});

// Sends the version request and reads the records; false when no well-formed OK reply came.
bool readVersions(SimHost& host, QList<VersionRecord>* versions);
