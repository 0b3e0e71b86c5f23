#pragma once
// Machine-readable output: one compact JSON object per line and event, each with an "event"
// member (versions, status, area, progress, sector, notice, result).

#include "cli/Reporter.h"

#include <cstdio>

class QJsonObject;

class JsonReporter : public Reporter {
public:
    // Will -not- own or close the stream.
    explicit JsonReporter(std::FILE* out);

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

    // Leaves out the progress events between written sectors.
    void setSectorProgressOnly(bool only) { sectorProgressOnly = only; }

    // Writes any event object as one line, controls escaped as in every other event.
    void emitObject(const QJsonObject& object);

private:
    std::FILE* out;
    bool sectorProgressOnly = false;
};
