#pragma once
// Human-readable output. On a terminal the progress is one self-rewriting line; otherwise
// (a log, a pipe) one plain line per written sector.

#include "cli/Reporter.h"

#include <cstdio>

class TextReporter : public Reporter {
public:
    // Will -not- own or close the streams.
    TextReporter(std::FILE* out, std::FILE* err, bool terminal);

    void versions(VersionStage stage, const QList<AreaRow>& rows) override;
    void status(const QString& text) override;
    void status(const UserText& text) override;
    void areaState(const QString& area, AreaState state) override;
    void progress(const ProgressSample& sample) override;
    void sectorWritten(const ProgressSample& sample) override;
    void notice(const QString& text) override;
    void notice(const UserText& text) override;
    void result(const Outcome& outcome) override;
    void runLog(const QString& path) override;

    // Put before every line written (one unit's lines among several units' lines).
    void setLinePrefix(const QString& prefix) { linePrefix = prefix; }

private:
    void line(std::FILE* stream, const QString& text);
    void endProgressLine();

    std::FILE* out;
    std::FILE* err;
    bool terminal;
    bool progressLineOpen = false;
    QString linePrefix;
};
