#pragma once
// A command manager in front of a virtual KX40T, with every signal and trace line recorded
// in order. Time-outs and polls run at a twentieth of their real length; the device's stay off
// the bus is short enough for the first port search to find it again.

#include "drivers/DriverSelection.h"
#include "drivers/sim/SimDevice.h"
#include "drivers/sim/SimDriver.h"
#include "engine/CommandManager.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Collects qDebug lines from every thread while alive (they are not printed).
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    QStringList lines() const;
    void clear();
};

// Records the engine's signals as "request 7", "progress 3", "data 1 0 2", "done 0 7" ("done 1 7"
// for a failure) and "done2 0 7" for the two-argument form of commandDone.
class SignalLog : public QObject {
    Q_OBJECT
public:
    explicit SignalLog(CommandManager* engine);

    QStringList events;
    // Asked for each commandDone: the value stored through result (1 asks for a retry).
    std::function<int(bool error, int reqId)> retryAnswer;
    // Called after each commandDone has been recorded (the front end's reaction).
    std::function<void(bool error, int reqId)> onDone;

    QStringList filtered(const QString& prefix) const;
    int count(const QString& event) const { return events.count(event); }
    bool hasFailure() const;

public slots:
    void request(int cmdId);
    void progress(int value);
    void data(int area, int sector, int block);
    void done(bool error, int reqId, int* result);
    void doneTwoArgs(bool error, int reqId);
};

struct EngineHarness {
    static constexpr double kTimeScale = 0.05;

    // Settings of a quick device: instant link and flash, 30 ms off the bus.
    static SimSettings quickSettings();
    // Installs the device as the driver's and builds the engine in front of it.
    explicit EngineHarness(const SimSettings& settings = quickSettings());
    EngineHarness(const SimSettings& settings, const SimDeviceState& state);
    ~EngineHarness();

    // Loads the embedded image (built with the program's resources).
    bool loadEmbeddedImage();
    // Waits until `event` has been recorded or a failure has been reported; true for the former.
    bool waitFor(const QString& event, int timeoutMs = 20000);
    // Waits until the log has stayed still for `quietMs`.
    void settle(int quietMs = 400);

    TraceCapture traces;
    std::shared_ptr<SimDevice> device;
    std::unique_ptr<CommandManager> engine;
    std::unique_ptr<SignalLog> log;
};
