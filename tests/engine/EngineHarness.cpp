/*
 * Builds the test rig around the engine. The constructor makes a simulated device current,
 * installs the Sim driver, then creates the engine and a signal log wired to it. Meanwhile a
 * message handler diverts debug output into a shared list. SignalLog turns each engine signal into
 * a short text event, and waitFor and settle poll that list while QTest::qWait keeps the event
 * loop turning so queued signals get logged. The destructor tears all of this down in reverse
 * order.
 */
#include "EngineHarness.h"

#include "resources/Resources.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

namespace {
// Guards g_traceLines, since debug messages may come from any thread while the test thread reads
// or clears the list.
QMutex g_traceMutex;
QStringList g_traceLines;
// The handler active before captureMessage was installed; non-debug messages are passed on to it,
// and the destructor restores it.
QtMessageHandler g_previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only debug messages are swallowed; warnings, critical and fatal messages still reach the
    // earlier handler, so they remain visible.
    if (type == QtDebugMsg) {
        QMutexLocker lock(&g_traceMutex);
        g_traceLines.append(message);
        return;
    }
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
}
} // namespace

TraceCapture::TraceCapture()
{
    // Emptying first means a new capture never sees lines left over from an earlier one.
    clear();
    g_previousHandler = qInstallMessageHandler(captureMessage);
}

TraceCapture::~TraceCapture()
{
    qInstallMessageHandler(g_previousHandler);
}

QStringList TraceCapture::lines() const
{
    QMutexLocker lock(&g_traceMutex);
    return g_traceLines;
}

void TraceCapture::clear()
{
    QMutexLocker lock(&g_traceMutex);
    g_traceLines.clear();
}

SignalLog::SignalLog(CommandManager* engine)
{
    connect(engine, &CommandManager::commandRequest, this, &SignalLog::request);
    connect(engine, &CommandManager::progressValueChanged, this, &SignalLog::progress);
    connect(engine, &CommandManager::updateDataTransmitted, this, &SignalLog::data);
    // Both forms the meta-object lists, connected by signature as a front end may do.
    connect(engine, SIGNAL(commandDone(bool,int,int*)), this, SLOT(done(bool,int,int*)));
    // Each commandDone overload that is emitted adds its own entry, "done ..." or "done2 ...".
    connect(engine, SIGNAL(commandDone(bool,int)), this, SLOT(doneTwoArgs(bool,int)));
}

QStringList SignalLog::filtered(const QString& prefix) const
{
    QStringList out;
    for (const QString& e : events) {
        if (e.startsWith(prefix))
            out.append(e);
    }
    return out;
}

bool SignalLog::hasFailure() const
{
    for (const QString& e : events) {
        // Only the three-argument form counts, because a "done2 1 7" entry does not start with
        // "done 1 ".
        if (e.startsWith(QLatin1String("done 1 ")))
            return true;
    }
    return false;
}

void SignalLog::request(int cmdId)
{
    events.append(QStringLiteral("request %1").arg(cmdId));
}

void SignalLog::progress(int value)
{
    events.append(QStringLiteral("progress %1").arg(value));
}

void SignalLog::data(int area, int sector, int block)
{
    events.append(QStringLiteral("data %1 %2 %3").arg(area).arg(sector).arg(block));
}

void SignalLog::done(bool error, int reqId, int* result)
{
    events.append(QStringLiteral("done %1 %2").arg(error ? 1 : 0).arg(reqId));
    // result may be null. When set, retryAnswer decides the value written back: returning 1 for
    // error=true, reqId=7 makes *result 1.
    if (result != nullptr && retryAnswer)
        *result = retryAnswer(error, reqId);
    // onDone runs after the entry is appended, so a reaction already sees its own "done" event in
    // events.
    if (onDone)
        onDone(error, reqId);
}

void SignalLog::doneTwoArgs(bool error, int reqId)
{
    events.append(QStringLiteral("done2 %1 %2").arg(error ? 1 : 0).arg(reqId));
}

SimSettings EngineHarness::quickSettings()
{
    SimSettings s;
    s.link = SimLinkSpeed::Instant;
    s.flash = SimFlashTiming::Instant;
    s.reentryMs = 30;
    return s;
}

EngineHarness::EngineHarness(const SimSettings& settings)
    : EngineHarness(settings, SimDeviceState::fresh(settings))
{
}

EngineHarness::EngineHarness(const SimSettings& settings, const SimDeviceState& state)
{
    // Registers the resources that loadEmbeddedImage reads through its ":/" path.
    kx40tInitResources();
    CommandManager::setTimeScaleForTesting(kTimeScale);
    device = std::make_shared<SimDevice>(settings, state);
    setCurrentSimDevice(device);
    QString error;
    // A failed install aborts the whole run through qFatal instead of letting tests continue
    // without a device.
    if (!installDriver(DriverChoice::Sim, &error))
        qFatal("cannot install the virtual device: %s", qPrintable(error));
    engine = std::make_unique<CommandManager>();
    log = std::make_unique<SignalLog>(engine.get());
}

EngineHarness::~EngineHarness()
{
    // The log goes before the engine it is connected to; the device is released only after it has
    // stopped being the current one.
    log.reset();
    engine.reset();
    uninstallDriver();
    setCurrentSimDevice(nullptr);
    device.reset();
}

bool EngineHarness::loadEmbeddedImage()
{
    return engine->loadUpdateFile(QStringLiteral(":/upd_mini_boot_main.bin"));
}

bool EngineHarness::waitFor(const QString& event, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Stops early on any "done 1 " entry, so a failed run returns false without waiting out the
    // full timeout.
    while (!log->events.contains(event) && !log->hasFailure() && !deadline.hasExpired())
        QTest::qWait(5);
    return log->events.contains(event);
}

void EngineHarness::settle(int quietMs)
{
    // Starting at -1 forces at least one wait. The loop ends once a whole quietMs wait adds no
    // entry, so sizes 5, 9, 9 end after the third wait.
    int seen = -1;
    while (seen != log->events.size()) {
        seen = static_cast<int>(log->events.size());
        QTest::qWait(quietMs);
    }
}
