#pragma once
// What the command line reports during a run; the text and JSON front ends implement it.

#include "texts/UserText.h"

#include <QList>
#include <QString>

// One area as the run sees it: what the device reports and what the image holds.
struct AreaRow {
    QString area;
    bool reported = false;   // the device reports a version for this area
    QString deviceVersion;
    bool inImage = false;    // the image holds this area
    QString imageVersion;
    bool toWrite = false;    // selected for the update
};

enum class VersionStage { Device, Updated };
enum class AreaState { Updating, Updated };

// Progress after one acknowledged data block (or the last one of a written sector).
struct ProgressSample {
    int value = 0;           // acknowledged blocks counted towards the total
    int total = 0;           // blocks of the selected areas
    QString area;
    int sector = 0;          // from 0
    int sectors = 0;
    int block = 0;           // from 0
    int blocks = 0;          // of this sector
    qint64 bytes = 0;        // data bytes acknowledged so far
    double bytesPerSecond = 0;
};

// How the run ended. Message and detail are English, as JSON and the history keep them; the
// shown forms are what a person reads (empty: the English).
struct Outcome {
    int exitCode = 0;
    QString kind;      // stable word for scripts: updated, current, update-available, failed, ...
    QString message;   // the window's text for the outcome, may be empty
    QString detail;    // context for the operator (which step failed), may be empty
    QString id = {};            // stable name of the message for scripts; empty without one
    QString shownMessage = {};
    QString shownDetail = {};
};

inline Outcome makeOutcome(int exitCode, const QString& kind, const UserText& message, const UserText& detail)
{
    return {exitCode,          kind, message.english(), detail.english(), message.id(), message.translated(),
            detail.translated()};
}

class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void versions(VersionStage stage, const QList<AreaRow>& rows) = 0;
    virtual void status(const QString& text) = 0;
    // A text in both its forms; a reporter that shows only one takes the English.
    virtual void status(const UserText& text) { status(text.english()); }
    virtual void areaState(const QString& area, AreaState state) = 0;
    virtual void progress(const ProgressSample& sample) = 0;
    virtual void sectorWritten(const ProgressSample& sample) = 0;
    virtual void notice(const QString& text) = 0;
    virtual void notice(const UserText& text) { notice(text.english()); }
    virtual void result(const Outcome& outcome) = 0;
    // After the result of a failed or stopped run: the file that keeps its trace.
    virtual void runLog(const QString& /*path*/) {}
};
