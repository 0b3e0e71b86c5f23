#pragma once
// A whole update driven step by step through SimHost, in the order the updater's engine uses:
// update-mode entry, model name (then the entry reply), versions, compound metadata for more
// than one area, then per area metadata, per sector setting, blocks, area status and the write,
// the area checksum, and last the restart. Like the engine it sends a setting, block or write
// again after an NG or missing reply (twice at most), sends a sector again after an NG area
// status (twice per update), and ignores replies to other commands while it waits.

#include "SimHost.h"

#include <QList>
#include <QString>

class UpdateFile;
struct VersionRecord;

struct ScriptOptions {
    int sectorsBeforeStop = -1;  // stop after writing this many sectors in all (-1: never)
    bool restart = true;
    int replyTimeoutMs = 5000;   // a missing reply counts as NG after this long
    int firstBlockLengthChange = 0; // bytes added to (or cut from) the update's first data block
};

struct ScriptResult {
    bool ok = false;
    QString failure;             // which step went wrong, and how
    int retries = 0;             // requests sent again after an NG or missing reply
    int sectorRetries = 0;       // sectors sent again after an NG area status
    QList<VersionRecord> versionsBefore;
    QList<VersionRecord> versionsAfter; // after the restart
};

ScriptResult runScriptedUpdate(SimHost& host, const UpdateFile& file, const ScriptOptions& options = {});

// Sends the version request and reads the records; false when no well-formed OK reply came.
bool readVersions(SimHost& host, QList<VersionRecord>* versions);
