// kx40t-update and the computer around it: logind's sleep inhibitor held exactly while the
// device is written, UPower's battery checked before writing, and the history and logs each
// run leaves behind. logind and UPower are python-dbusmock's, on a private bus.

#include "texts/UserTexts.h"
#include "tests/PrivateSystemBus.h"
#include "tests/ProgramRun.h"
#include "SimEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

#ifndef KX40T_UPDATE_EXE
#error "KX40T_UPDATE_EXE must name the built kx40t-update"
#endif

namespace {

// Runs the built updater as a child process against a simulated device, with logind and UPower
// mocks on a private system bus, and checks what each run leaves on that bus and on disk. The bus
// starts once in initTestCase(). init() gives every test function and every data row a fresh
// temporary directory and starts the logind mock there, and cleanup() stops both mocks, so UPower
// exists only in rows that start it. The directory holds the logind call log, the simulator state
// and capture files, and the XDG_STATE_HOME where the program keeps its history and logs. Most
// tests finish by running the program again with --history --json and reading the records it
// prints.
constexpr int kRunTimeoutMs = 180000;
// Simulator option string passed to simEnvironment; tests append further comma-separated options
// to it, such as ",ng=data" or ",model=KX41".
const char kFastDevice[] = "reentry=50";
// Slow enough data blocks that the test can look at logind while sectors are written.
const char kWatchedDevice[] = "reentry=50,delay=data:5";
// Compared as one whole string with the held inhibitor's what field, so the order of the
// colon-separated items matters.
const char kWhat[] = "sleep:idle:shutdown:handle-suspend-key:handle-hibernate-key:handle-lid-switch";
// The update-mode entry request's tail as the wire capture shows it.
const char kEntryRequest[] = "70 0A 01 F7";

// An unreadable or missing file gives an empty array, so an absent logind log counts as zero
// Inhibit calls and an absent capture as no sent lines, instead of an error.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps only the capture lines that begin with '>', each ending in a newline; batteryRule checks
// that any exist and searches them for kEntryRequest.
QByteArray sentLines(const QString& capture)
{
    QByteArray sent;
    for (const QByteArray& line : readFile(capture).split('\n')) {
        if (line.startsWith('>'))
            sent += line + '\n';
    }
    return sent;
}

// Parses each non-blank line as its own document; a line that is not a JSON object still yields an
// empty QJsonObject, so the list length equals the number of non-blank lines.
QList<QJsonObject> jsonLines(const QByteArray& text)
{
    QList<QJsonObject> list;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.trimmed().isEmpty())
            list.append(QJsonDocument::fromJson(line).object());
    }
    return list;
}

// Trims first so a trailing newline does not leave an empty last element; for "a\nb\n" the result
// is "b".
QByteArray lastLine(const QByteArray& text)
{
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

} // namespace

// Slots with a _data twin run once per row, and init() and cleanup() wrap each row, so every row
// starts with empty history and an empty logind log.
class TestCliPower : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void inhibitorHeldWhileWriting_data();
    void inhibitorHeldWhileWriting();
    void noInhibitorWithoutWrite_data();
    void noInhibitorWithoutWrite();
    void batteryRule_data();
    void batteryRule();
    void noBusAtAll();
    void historyOfRuns();
    void failedRunLeavesItsLog();
    void recordNamesTheDevicesModel_data();
    void recordNamesTheDevicesModel();
    void twoRunsAtOnceAppendWholeRecords();

private:
    // Layers the simulator settings through bus.environment, then points XDG_STATE_HOME into this
    // case's directory so history and logs stay per case; a later insert, as in noBusAtAll, can
    // still replace any variable.
    QProcessEnvironment env(const QString& sim, const QString& state = QString(), const QString& capture = QString()) const
    {
        QProcessEnvironment e = bus.environment(simEnvironment(sim, state, capture));
        e.insert(QStringLiteral("XDG_STATE_HOME"), stateHome());
        return e;
    }
    ProgramRun run(const QStringList& args, const QProcessEnvironment& e) const
    {
        // Blocks until the program exits or kRunTimeoutMs (180 000 ms, three minutes) has passed.
        return runProgram(QStringLiteral(KX40T_UPDATE_EXE), args, e, kRunTimeoutMs);
    }
    QString stateHome() const { return caseDir->filePath(QStringLiteral("state")); }
    QString file(const QString& name) const { return caseDir->filePath(name); }
    // Counts " Inhibit " in the log that init() gives the logind mock; the log is per case
    // directory, so the count covers every run in the current test or row.
    int inhibitCalls() const { return int(readFile(logindLog()).count(" Inhibit ")); }
    QString logindLog() const { return file(QStringLiteral("logind.log")); }
    QList<QJsonObject> history() const
    {
        // Uses the fast device settings because history is read from the state folder, not from
        // the device.
        const ProgramRun r = run({QStringLiteral("--history"), QStringLiteral("--json")}, env(QLatin1String(kFastDevice)));
        // Only warns, so a failing --history shows up as a wrong record count in the caller.
        if (r.exitCode != 0)
            qWarning("--history failed: %s", r.err.constData());
        return jsonLines(r.out);
    }
    // Polls every 20 ms for up to 5 s; a failed listing ends the loop, and the final listing
    // decides, so a listing error returns false rather than true.
    bool waitForNoInhibitor() const
    {
        QElapsedTimer clock;
        clock.start();
        QList<ListedInhibitor> list;
        while (bus.listInhibitors(&list) && !list.isEmpty() && clock.elapsed() < 5000)
            QThread::msleep(20);
        return bus.listInhibitors(&list) && list.isEmpty();
    }

    PrivateSystemBus bus;
    // Replaced in each init(); dropping the previous QTemporaryDir removes the previous case's
    // files.
    std::unique_ptr<QTemporaryDir> caseDir;
};

void TestCliPower::initTestCase()
{
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
}

void TestCliPower::init()
{
    // A fresh directory per row keeps history, logs and simulator state from leaking between rows.
    caseDir = std::make_unique<QTemporaryDir>();
    QVERIFY(caseDir->isValid());
    QString error;
    // The log path makes the mock's calls visible to inhibitCalls().
    QVERIFY2(bus.startMock(QStringLiteral("logind"), QString(), &error, logindLog()), qPrintable(error));
}

void TestCliPower::cleanup()
{
    bus.stopMock(QStringLiteral("logind"));
    // Stopped whether or not the row started it, so the next row begins without UPower.
    bus.stopMock(QStringLiteral("upower"));
}

void TestCliPower::inhibitorHeldWhileWriting_data()
{
    QTest::addColumn<QString>("sim");
    QTest::addColumn<bool>("stop");   // two interrupts after the first written sector
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");
    QTest::newRow("success") << QString::fromLatin1(kWatchedDevice) << false << 0 << QStringLiteral("updated");
    QTest::newRow("unplugged") << QString::fromLatin1(kWatchedDevice) + QStringLiteral(",unplug=60") << false << 1
                               << QStringLiteral("failed");
    // 128 + SIGINT is 130 where SIGINT is 2.
    QTest::newRow("stopped") << QString::fromLatin1(kWatchedDevice) << true << 128 + SIGINT << QStringLiteral("stopped");
}

// Exactly one inhibitor, with the right arguments, while sectors are written; none once the
// run has said how it ended.
void TestCliPower::inhibitorHeldWhileWriting()
{
    QFETCH(QString, sim);
    QFETCH(bool, stop);
    QFETCH(int, exitCode);
    QFETCH(QString, result);

    // Driven by hand rather than through run() so the test can act while the program is still
    // writing.
    QProcess p;
    p.setProcessEnvironment(env(sim, file(QStringLiteral("dev.state"))));
    p.start(QStringLiteral(KX40T_UPDATE_EXE), {QStringLiteral("--json")});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    int sectorsSeen = 0;
    bool resultSeen = false;
    QList<ListedInhibitor> whileWriting;
    bool releasedAtResult = false;
    QElapsedTimer clock;
    clock.start();
    // Ends at the first result event, at process exit, or at the timeout; the inner loop handles
    // only complete lines.
    while (p.state() == QProcess::Running && clock.elapsed() < kRunTimeoutMs && !resultSeen) {
        p.waitForReadyRead(200);
        while (p.canReadLine()) {
            const QByteArray line = p.readLine();
            out += line;
            const QString event = QJsonDocument::fromJson(line).object().value(QLatin1String("event")).toString();
            // The pre-increment comparison makes the inhibitor listing and the interrupts happen
            // at the first sector event only.
            if (event == QLatin1String("sector") && ++sectorsSeen == 1) {
                QVERIFY(bus.listInhibitors(&whileWriting));
                if (stop) {
                    // Two interrupts 200 ms apart, as the stop column describes.
                    QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
                    QTest::qWait(200);
                    QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
                }
            } else if (event == QLatin1String("result")) {
                resultSeen = true;
                // Checked as soon as the result line arrives, while the process may still be
                // running, so the inhibitor must be gone by the time the result is reported, not
                // merely by exit.
                releasedAtResult = waitForNoInhibitor();
            }
        }
    }
    QVERIFY(p.waitForFinished(kRunTimeoutMs));
    // Picks up whatever was printed after the loop stopped reading.
    out += p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(sectorsSeen > 0, out.constData());
    QCOMPARE(p.exitCode(), exitCode);
    // Exactly one inhibitor existed at the first sector; this check fails before at(0) could run
    // on an empty list.
    QCOMPARE(whileWriting.size(), 1);
    QCOMPARE(whileWriting.at(0).what, QString::fromLatin1(kWhat));
    QCOMPARE(whileWriting.at(0).who, QStringLiteral("KX40T Firmware Updater"));
    QCOMPARE(whileWriting.at(0).why, QStringLiteral("Firmware update in progress"));
    QCOMPARE(whileWriting.at(0).mode, QStringLiteral("block"));
    QVERIFY(releasedAtResult);
    QVERIFY(waitForNoInhibitor());
    // One call over the whole run means the inhibitor was taken once and never taken again.
    QCOMPARE(inhibitCalls(), 1);
    // With the bus present, the container warning must not appear.
    QVERIFY2(!err.contains("could not be held off"), err.constData());

    const QList<QJsonObject> records = history();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).value(QLatin1String("result")).toString(), result);
    // sleepHeld is recorded true for all three endings, including the failed and stopped ones.
    QCOMPARE(records.at(0).value(QLatin1String("sleepHeld")).toBool(), true);
}

void TestCliPower::noInhibitorWithoutWrite_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sim");
    QTest::addColumn<int>("exitCode");
    // --check exits 10 when the device does not hold the image's versions, as batteryRule's final
    // check also expects.
    QTest::newRow("check") << QStringList{QStringLiteral("--check")} << QString::fromLatin1(kFastDevice) << 10;
    QTest::newRow("already current") << QStringList{} << QString::fromLatin1(kFastDevice) + QStringLiteral(",version=V2.00 ") << 0;
}

void TestCliPower::noInhibitorWithoutWrite()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sim);
    QFETCH(int, exitCode);
    // Neither case should take an inhibitor: a check never writes, and a device already at the
    // image's version needs nothing written.
    const ProgramRun r = run(args, env(sim));
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(inhibitCalls(), 0);
    QVERIFY2(!r.err.contains("could not be held off"), r.err.constData());
}

void TestCliPower::batteryRule_data()
{
    QTest::addColumn<bool>("upower");
    QTest::addColumn<bool>("onBattery");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("warning");  // on standard error; empty: no power text at all
    QTest::addColumn<bool>("written");

    const QString low = QString::fromLatin1(lowBatteryText).arg(5);
    QTest::newRow("battery 5 %") << true << true << 5.0 << QStringList{} << 2 << low << false;
    QTest::newRow("battery 5 %, --ignore-power") << true << true << 5.0 << QStringList{QStringLiteral("--ignore-power")}
                                                 << 0 << low << true;
    // The expected text uses 9, not 10, so 9.5 % is shown truncated rather than rounded, and it is
    // still refused.
    QTest::newRow("battery 9.5 %") << true << true << 9.5 << QStringList{} << 2
                                   << QString::fromLatin1(lowBatteryText).arg(9) << false;
    QTest::newRow("battery 50 %") << true << true << 50.0 << QStringList{} << 0
                                  << QString::fromLatin1(onBatteryText).arg(50) << true;
    // On mains even 5 % writes with no power text, so the percentage matters only on battery.
    QTest::newRow("mains") << true << false << 5.0 << QStringList{} << 0 << QString() << true;
    // Without UPower on the bus the update goes ahead silently.
    QTest::newRow("no upower") << false << false << 0.0 << QStringList{} << 0 << QString() << true;
}

void TestCliPower::batteryRule()
{
    QFETCH(bool, upower);
    QFETCH(bool, onBattery);
    QFETCH(double, percent);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, warning);
    QFETCH(bool, written);
    QString error;
    // Started only when the row asks; cleanup() stops it again.
    if (upower)
        QVERIFY2(bus.startUpower(onBattery, percent, &error), qPrintable(error));
    const QString capture = file(QStringLiteral("wire.capture"));
    const QString state = file(QStringLiteral("dev.state"));
    const ProgramRun r = run(args, env(QLatin1String(kFastDevice), state, capture));
    if (r.exitCode != exitCode)
        qWarning("stdout:\n%s\nstderr:\n%s", r.out.constData(), r.err.constData());
    QCOMPARE(r.exitCode, exitCode);
    if (warning.isEmpty()) {
        // With no expected warning, standard error must not mention "battery" at all.
        QVERIFY2(!r.err.contains("battery"), r.err.constData());
    } else {
        // The warning must be printed exactly once.
        QCOMPARE(r.err.count(warning.toUtf8()), 1);
    }
    // The versions were read either way; only a run that may write enters update mode.
    QVERIFY2(sentLines(capture).size() > 0, "the device was read");
    // The entry request shows up in the capture only when the run went on to write.
    QCOMPARE(sentLines(capture).contains(kEntryRequest), written);
    QCOMPARE(r.out.contains("Starting..."), written);
    QCOMPARE(inhibitCalls(), written ? 1 : 0);
    // A refused run is remembered too, with the text the user was shown.
    const QList<QJsonObject> records = history();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).value(QLatin1String("result")).toString(),
             written ? QStringLiteral("updated") : QStringLiteral("failed"));
    if (!written)
        QCOMPARE(records.at(0).value(QLatin1String("error")).toString(), warning);
    // What the device holds afterwards: the image's versions, or still the old ones.
    const ProgramRun check = run({QStringLiteral("--check")}, env(QLatin1String(kFastDevice), state));
    // Exit 0 means the device now holds the image's versions; 10 means it still holds the old
    // ones.
    QCOMPARE(check.exitCode, written ? 0 : 10);
}

// No system bus at all (a container): the update completes and says once that sleep was not held off.
void TestCliPower::noBusAtAll()
{
    QProcessEnvironment e = env(QLatin1String(kFastDevice));
    // Points the system bus at a socket path in the case directory that nothing creates, so
    // connecting fails.
    e.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + file(QStringLiteral("no-bus")));
    const ProgramRun r = run({}, e);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("Completed!"), r.out.constData());
    // The warning appears exactly once even though the update runs to completion.
    QCOMPARE(r.err.count("Sleep and shutdown could not be held off during the update"), 1);
    const QList<QJsonObject> records = history();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).value(QLatin1String("sleepHeld")).toBool(), false);
}

// A success, a run that finds the device current and a failure: three records with the
// versions each run saw, as JSON lines and as a table.
void TestCliPower::historyOfRuns()
{
    const QString state = file(QStringLiteral("dev.state"));
    QCOMPARE(run({}, env(QLatin1String(kFastDevice), state)).exitCode, 0);
    // Same state file as the first run, so the device is already at the image's version and
    // nothing is written.
    QCOMPARE(run({}, env(QLatin1String(kFastDevice), state)).exitCode, 0);
    // A separate state file keeps the failing device apart from the updated one.
    QCOMPARE(run({}, env(QLatin1String(kFastDevice) + QStringLiteral(",ng=data"), file(QStringLiteral("other.state")))).exitCode, 1);
    // A check is not an update and leaves no record.
    QCOMPARE(run({QStringLiteral("--check")}, env(QLatin1String(kFastDevice), state)).exitCode, 0);

    const QList<QJsonObject> records = history();
    QCOMPARE(records.size(), 3);
    // Records are expected in the order the runs happened.
    const QStringList results{QStringLiteral("updated"), QStringLiteral("current"), QStringLiteral("failed")};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject& r = records.at(i);
        QCOMPARE(r.value(QLatin1String("result")).toString(), results.at(i));
        QCOMPARE(r.value(QLatin1String("frontEnd")).toString(), QStringLiteral("cli"));
        QCOMPARE(r.value(QLatin1String("program")).toString(), QString::fromLatin1(versionText));
        const QDateTime start = QDateTime::fromString(r.value(QLatin1String("start")).toString(), Qt::ISODateWithMs);
        const QDateTime end = QDateTime::fromString(r.value(QLatin1String("end")).toString(), Qt::ISODateWithMs);
        QVERIFY(start.isValid() && end.isValid() && start <= end);
        // Start times carry a UTC time spec, matching the table's "START (UTC)" header.
        QCOMPARE(start.timeSpec(), Qt::UTC);
        QVERIFY(r.value(QLatin1String("durationMs")).toDouble() >= 0);
        QCOMPARE(r.value(QLatin1String("image")).toArray().size(), 2);
        QCOMPARE(r.value(QLatin1String("image")).toArray().at(0).toObject().value(QLatin1String("version")).toString(),
                 QStringLiteral("V2.00"));
    }
    // An index past the end yields an empty object, so a missing area reads as an empty string or
    // false.
    const auto area = [&](int record, int index) {
        return records.at(record).value(QLatin1String("areas")).toArray().at(index).toObject();
    };
    // Updated: written, from the device's old version to the image's.
    QCOMPARE(area(0, 0).value(QLatin1String("area")).toString(), QStringLiteral("BOOT"));
    QCOMPARE(area(0, 0).value(QLatin1String("written")).toBool(), true);
    QCOMPARE(area(0, 0).value(QLatin1String("after")).toString(), QStringLiteral("V2.00"));
    QVERIFY(area(0, 0).value(QLatin1String("before")).toString() != QStringLiteral("V2.00"));
    // Current: nothing written, the image's version before.
    QCOMPARE(area(1, 1).value(QLatin1String("written")).toBool(), false);
    QCOMPARE(area(1, 1).value(QLatin1String("before")).toString(), QStringLiteral("V2.00"));
    // Failed: the user's text and the request that failed.
    QCOMPARE(records.at(2).value(QLatin1String("error")).toString(), QString::fromLatin1(messageTable[4]));
    QCOMPARE(records.at(2).value(QLatin1String("failedRequest")).toString(), QStringLiteral("data block transfer"));
    // Nothing was confirmed written, so the first area's after is empty.
    QCOMPARE(area(2, 0).value(QLatin1String("after")).toString(), QString());

    const ProgramRun table = run({QStringLiteral("--history")}, env(QLatin1String(kFastDevice)));
    QCOMPARE(table.exitCode, 0);
    const QList<QByteArray> lines = table.out.trimmed().split('\n');
    // One header line and one line per record.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.at(0).startsWith("START (UTC)"), table.out.constData());
    QVERIFY2(lines.at(1).contains(" updated ") && lines.at(1).contains("BOOT"), table.out.constData());
    QVERIFY2(lines.at(2).contains(" current "), table.out.constData());
    QVERIFY2(lines.at(3).contains(" failed (data block transfer)"), table.out.constData());

    // A damaged last line and a foreign line are skipped with a note; the rest still shows.
    QFile h(stateHome() + QStringLiteral("/kx40t-updater/history.jsonl"));
    QVERIFY(h.open(QIODevice::Append));
    // Appends a JSON object without any record fields and an unterminated line; both must be
    // skipped with one "skipped" note each while the table keeps its four lines.
    h.write("{\"tool\":\"someone else\"}\n{\"start\":\"2026-");
    h.close();
    const ProgramRun damaged = run({QStringLiteral("--history")}, env(QLatin1String(kFastDevice)));
    QCOMPARE(damaged.exitCode, 0);
    QCOMPARE(damaged.out.trimmed().split('\n').size(), 4);
    QCOMPARE(damaged.err.count("skipped"), 2);
}

void TestCliPower::failedRunLeavesItsLog()
{
    const ProgramRun r = run({}, env(QLatin1String(kFastDevice) + QStringLiteral(",ng=data")));
    QCOMPARE(r.exitCode, 1);
    // The last line of standard error names the log file.
    const QByteArray last = lastLine(r.err);
    const QByteArray prefix = "kx40t-update: The details of this run are in ";
    QVERIFY2(last.startsWith(prefix), r.err.constData());
    // The path after the prefix is decoded with the local 8-bit encoding.
    const QString log = QString::fromLocal8Bit(last.mid(prefix.size()));
    QVERIFY2(log.startsWith(stateHome() + QStringLiteral("/kx40t-updater/logs/")), qPrintable(log));
    QVERIFY2(log.endsWith(QStringLiteral(".log")), qPrintable(log));
    const QByteArray text = readFile(log);
    // The engine's trace, with times, although --trace was not given.
    QVERIFY2(text.contains("---> request -- eCmd_UpdateDataTransmit"), text.left(2000).constData());
    QVERIFY2(text.contains("         --- NG"), text.left(2000).constData());
    // Each trace line starts on a new line with a bracketed time in seconds to three decimals, for
    // example "[    0.123] ---> request -- eCmd_VersionNumber".
    QVERIFY2(QRegularExpression(QStringLiteral("\\n\\[ +\\d+\\.\\d{3}\\] ---> request -- eCmd_VersionNumber"))
                 .match(QString::fromUtf8(text)).hasMatch(),
             text.left(2000).constData());
    // The trace goes to the log file only, not to standard error.
    QVERIFY2(!r.err.contains("*** process"), "no trace on screen without --trace");
    const QList<QJsonObject> records = history();
    QCOMPARE(records.size(), 1);
    // The history record keeps the same log path that was printed.
    QCOMPARE(records.at(0).value(QLatin1String("log")).toString(), log);

    // A run that succeeds leaves no log.
    const ProgramRun good = run({}, env(QLatin1String(kFastDevice)));
    QCOMPARE(good.exitCode, 0);
    QVERIFY(!good.err.contains("The details of this run"));
    // Still exactly one file, the failed run's log.
    QCOMPARE(QDir(stateHome() + QStringLiteral("/kx40t-updater/logs")).entryList(QDir::Files).size(), 1);
}

// The record keeps the model the device says it is, not the one the image is made for: a
// unit that answers with another name refuses the image, and support must see why.
void TestCliPower::recordNamesTheDevicesModel_data()
{
    QTest::addColumn<QString>("sim");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("model");
    // An empty suffix leaves the default simulated device, whose model matches the image.
    QTest::newRow("the image's model") << QString() << 0 << QStringLiteral("updated") << QStringLiteral("KX40");
    QTest::newRow("another model") << QStringLiteral(",model=KX41") << 1 << QStringLiteral("failed")
                                   << QStringLiteral("KX41");
}

void TestCliPower::recordNamesTheDevicesModel()
{
    QFETCH(QString, sim);
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    QFETCH(QString, model);
    // A device reporting another model refuses the image and exits 1.
    QCOMPARE(run({}, env(QLatin1String(kFastDevice) + sim)).exitCode, exitCode);
    const QList<QJsonObject> records = history();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).value(QLatin1String("result")).toString(), result);
    QCOMPARE(records.at(0).value(QLatin1String("device")).toObject().value(QLatin1String("model")).toString(), model);
}

// Two devices updated at once by two programs: each appends one whole record.
void TestCliPower::twoRunsAtOnceAppendWholeRecords()
{
    // Two processes share one XDG_STATE_HOME and therefore one history file, but use separate
    // simulator state files.
    QProcess a, b;
    a.setProcessEnvironment(env(QLatin1String(kFastDevice), file(QStringLiteral("a.state"))));
    b.setProcessEnvironment(env(QLatin1String(kFastDevice) + QStringLiteral(",ng=data"), file(QStringLiteral("b.state"))));
    // Both start before either is awaited, so the runs overlap.
    a.start(QStringLiteral(KX40T_UPDATE_EXE), QStringList{});
    b.start(QStringLiteral(KX40T_UPDATE_EXE), QStringList{});
    QVERIFY(a.waitForFinished(kRunTimeoutMs));
    QVERIFY(b.waitForFinished(kRunTimeoutMs));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 1);
    const QByteArray bytes = readFile(stateHome() + QStringLiteral("/kx40t-updater/history.jsonl"));
    // Two newlines mean two lines, one per run, with nothing interleaved or split.
    QCOMPARE(bytes.count('\n'), 2);
    QStringList results;
    for (const QByteArray& line : bytes.trimmed().split('\n')) {
        QJsonParseError e{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &e);
        // Every line must parse as JSON on its own.
        QVERIFY2(e.error == QJsonParseError::NoError, line.constData());
        results.append(doc.object().value(QLatin1String("result")).toString());
    }
    // Sorted because the order in which the runs finish is not fixed.
    results.sort();
    QCOMPARE(results, (QStringList{QStringLiteral("failed"), QStringLiteral("updated")}));
}

QTEST_GUILESS_MAIN(TestCliPower)
#include "tst_cli_power.moc"
