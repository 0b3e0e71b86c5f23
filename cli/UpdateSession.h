#pragma once
// Drives one run of the engine the way the window does: load the image, read the device's
// versions, update the areas that differ, restart and read the versions again. Turns the
// engine's signals into Reporter events and ends with finished(exit code).

#include "cli/CliOptions.h"
#include "cli/ExitCode.h"
#include "cli/Reporter.h"
#include "records/RunRecorder.h"
#include "records/StateFolder.h"
#include "system/SleepInhibitor.h"
#include "texts/UserTexts.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <memory>

class CommandManager;
class ReturnWatch;

class UpdateSession : public QObject {
    Q_OBJECT
public:
    // Will -not- own the reporter, which must outlive the session.
    UpdateSession(const CliOptions& options, Reporter& reporter, QObject* parent = nullptr);
    // Deletes the engine: releases the port, stops its threads and the driver component.
    ~UpdateSession() override;

    // Loads the image and starts the version read. Call once, from the event loop.
    void start();
    // SIGINT/SIGTERM: ignored with a notice while the device is being written, else ends the run.
    // The same signal again within kStopWindowMs of the first stops even an update.
    void interrupt(int signo);
    static constexpr int kStopWindowMs = 5000;

    bool isUpdating() const { return updating; }

signals:
    // Emitted once; the run is over and the program should exit with exitCode.
    void finished(int exitCode);

private:
    void onCommandRequest(int cmdId);
    void onDataTransmitted(int area, int sector, int block);
    void onProgressChanged(int value);
    void onCommandDone(bool error, int reqId, int* result);

    void setStatus(const UserText& text);
    void onVersionsRead();
    void onUpdateVerified();
    void watchForReturn();
    void reportAreaStart();
    QList<AreaRow> areaRows() const;
    ProgressSample currentSample() const;
    qint64 blockBytes(int areaIndex, int sector, int block) const;
    void fail(int reqId, const UserText& detail);
    void finish(const Outcome& outcome);

    // UpdateSessionGuards.cpp: the computer around the update, and the run's record.
    void beginRecord();
    void recordDevice();
    void recordVersionsAfter();
    // False when the battery is too low to start; the run has then finished.
    bool powerAllowsUpdate();
    void holdOffSleep();
    // Returns the log of a failed or stopped run, or nothing.
    QString endRecord(const Outcome& outcome);

    CliOptions options;
    Reporter& reporter;
    // Both outlive the engine, whose threads may trace until it is gone.
    RunRecorder recorder{QStringLiteral("cli"), QString::fromLatin1(versionText), stateFolder()};
    SleepInhibitor sleepInhibitor;  // held from the update-mode entry to the end of the run
    bool recording = false;
    QString failedRequest;
    std::unique_ptr<CommandManager> engine;
    std::unique_ptr<ReturnWatch> returnWatch;  // uses the engine; declared after it

    bool running = false;
    bool updating = false;
    QString lastStatus;
    QStringList areasToWrite;     // names of the areas selected for this update
    int reportedArea = 0;         // area (from 1) whose "updating" was reported last; 0 none
    int progressValue = 0;
    int lastArea = 0, lastSector = 0, lastBlock = 0;  // last acknowledged block, area from 1
    qint64 bytesSent = 0;
    QElapsedTimer transferClock;
    QElapsedTimer interruptClock;  // since the last refused interrupt
    int refusedSignal = 0;
};
