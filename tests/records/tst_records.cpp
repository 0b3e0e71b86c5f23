// The history file, the run logs and the trace kept in memory: what a run leaves behind.

#include "records/History.h"
#include "records/RunRecorder.h"
#include "records/StateFolder.h"
#include "records/TraceLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a complete record in which n shifts the start by n seconds and durationMs by n, so
// records appended in a loop stay distinct and ordered; "failed" adds error and failedRequest,
// "current" leaves log empty, and sleepHeld follows the parity of n.
HistoryRecord sampleRecord(const QString& result, int n = 0)
{
    HistoryRecord r;
    // With n = 1 the start is 23:30:02.250 UTC, which recordRoundTrip checks in the JSON text,
    // milliseconds included.
    r.start = QDateTime(QDate(2026, 12, 17), QTime(23, 30, 1, 250), Qt::UTC).addSecs(n);
    r.end = r.start.addMSecs(61500);
    r.programVersion = QStringLiteral("1.0.1");
    r.frontEnd = QStringLiteral("cli");
    r.location = QStringLiteral("1-4.2");
    r.serial = QStringLiteral("KX0042");
    r.model = QStringLiteral("KX40");
    r.areas = {{QStringLiteral("BOOT"), QStringLiteral("V1.00"), QStringLiteral("V2.00"), true},
               {QStringLiteral("MAIN"), QStringLiteral(""), QStringLiteral("V2.00"), true}};
    r.image = {{QStringLiteral("BOOT"), QStringLiteral("V2.00")}, {QStringLiteral("MAIN"), QStringLiteral("V2.00")}};
    r.result = result;
    if (result == QLatin1String("failed")) {
        r.error = QStringLiteral("Error: Update failed.");
        r.failedRequest = QStringLiteral("data block transfer");
    }
    r.durationMs = 61500 + n;
    r.sleepHeld = n % 2 == 0;
    r.log = result == QLatin1String("current") ? QString() : QStringLiteral("/tmp/x-%1.log").arg(n);
    return r;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Succeeds only if every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Holds the messages that reached the handler installed before the capture, so the trace test can
// check that capturing still passes them on.
QStringList g_passed;
void keepPassed(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_passed.append(message);
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void init();
    void stateFolderFollowsXdg_data();
    void stateFolderFollowsXdg();
    void recordRoundTrip_data();
    void recordRoundTrip();
    void unusableLinesAreSkipped_data();
    void unusableLinesAreSkipped();
    void appendAfterTruncatedLine();
    void sizeLimitDropsOldest();
    void fileAndFolderArePrivate();
    void runLogsKeepNewest();
    void traceCaptureKeepsTimedLines();
    void recorderWritesLogOnlyOnFailure_data();
    void recorderWritesLogOnlyOnFailure();
    void runWithoutDeviceLeavesNothing();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    // init makes a fresh temporary folder before each test function, so no files carry over
    // between tests; path names a file inside it.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestRecords::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestRecords::stateFolderFollowsXdg_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("expected");
    // The fallback used when XDG_STATE_HOME is unset or not absolute.
    const QString home = QDir::homePath() + QStringLiteral("/.local/state/kx40t-updater");
    QTest::newRow("set") << QByteArray("/var/tmp/st") << QStringLiteral("/var/tmp/st/kx40t-updater");
    // A trailing slash must not produce a double slash in the result.
    QTest::newRow("trailing slash") << QByteArray("/var/tmp/st/") << QStringLiteral("/var/tmp/st/kx40t-updater");
    QTest::newRow("unset") << QByteArray() << home;
    QTest::newRow("relative is ignored") << QByteArray("state") << home;
}

void TestRecords::stateFolderFollowsXdg()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);
    // All three paths are read before the variable is put back, because a failing QCOMPARE returns
    // at once and would otherwise leave the environment changed.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    if (xdg.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", xdg);
    const QString folder = stateFolder();
    const QString history = historyPath();
    const QString logs = runLogFolder();
    qputenv("XDG_STATE_HOME", saved);
    QCOMPARE(folder, expected);
    QCOMPARE(history, expected + QStringLiteral("/history.jsonl"));
    QCOMPARE(logs, expected + QStringLiteral("/logs"));
}

void TestRecords::recordRoundTrip_data()
{
    QTest::addColumn<QString>("result");
    for (const char* r : {"updated", "current", "failed", "stopped"})
        QTest::newRow(r) << QString::fromLatin1(r);
}

void TestRecords::recordRoundTrip()
{
    QFETCH(QString, result);
    const HistoryRecord written = sampleRecord(result, 1);
    QString error;
    QVERIFY2(appendHistory(path(QStringLiteral("h.jsonl")), written, &error), qPrintable(error));
    // The second record (n = 2) has a durationMs one higher, which is checked last.
    QVERIFY2(appendHistory(path(QStringLiteral("h.jsonl")), sampleRecord(result, 2), &error), qPrintable(error));

    const QByteArray bytes = readAll(path(QStringLiteral("h.jsonl")));
    // Each record takes exactly one line, and the file ends with a newline.
    QCOMPARE(bytes.count('\n'), 2);
    QVERIFY(bytes.endsWith('\n'));
    const QJsonObject first = QJsonDocument::fromJson(bytes.split('\n').at(0)).object();
    QCOMPARE(first.value(QLatin1String("start")).toString(), QStringLiteral("2026-12-17T23:30:02.250Z"));
    QCOMPARE(first.value(QLatin1String("result")).toString(), result);
    // The failedRequest key is written only for the "failed" result.
    QCOMPARE(first.contains(QLatin1String("failedRequest")), result == QLatin1String("failed"));

    QStringList notes;
    const QList<HistoryRecord> read = readHistory(path(QStringLiteral("h.jsonl")), &notes);
    // An empty note list means no line was skipped.
    QVERIFY2(notes.isEmpty(), qPrintable(notes.join(QLatin1Char('\n'))));
    QCOMPARE(read.size(), 2);
    const HistoryRecord& r = read.at(0);
    QCOMPARE(r.start, written.start);
    QCOMPARE(r.end, written.end);
    QCOMPARE(r.programVersion, written.programVersion);
    QCOMPARE(r.frontEnd, written.frontEnd);
    QCOMPARE(r.location, written.location);
    QCOMPARE(r.serial, written.serial);
    QCOMPARE(r.model, written.model);
    QCOMPARE(r.areas.size(), 2);
    QCOMPARE(r.areas.at(0).before, QStringLiteral("V1.00"));
    QCOMPARE(r.areas.at(1).before, QString());
    QCOMPARE(r.areas.at(1).after, QStringLiteral("V2.00"));
    QCOMPARE(r.areas.at(1).written, true);
    QCOMPARE(r.image.size(), 2);
    QCOMPARE(r.image.at(1).version, QStringLiteral("V2.00"));
    QCOMPARE(r.result, result);
    QCOMPARE(r.error, written.error);
    QCOMPARE(r.failedRequest, written.failedRequest);
    QCOMPARE(r.durationMs, written.durationMs);
    QCOMPARE(r.sleepHeld, written.sleepHeld);
    QCOMPARE(r.log, written.log);
    QCOMPARE(read.at(1).durationMs, written.durationMs + 1);
}

void TestRecords::unusableLinesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("bad");       // put between two good records
    QTest::addColumn<QString>("why");          // in the note
    const QByteArray good = QJsonDocument(historyToJson(sampleRecord(QStringLiteral("updated")))).toJson(QJsonDocument::Compact);
    // The first half of a compact record is not valid JSON, which readHistory reports as damaged.
    QTest::newRow("truncated") << good.left(good.size() / 2) + '\n' << QStringLiteral("damaged");
    // This parses as a JSON object but lacks the fields of a record.
    QTest::newRow("foreign object") << QByteArray("{\"name\":\"other tool\",\"result\":\"ok\"}\n")
                                    << QStringLiteral("not a record of this program");
    // A record whose result is outside the four known values is refused like a foreign object.
    QTest::newRow("unknown result") << QByteArray(good).replace("\"updated\"", "\"exploded\"") + '\n'
                                    << QStringLiteral("not a record of this program");
    QTest::newRow("array") << QByteArray("[1,2,3]\n") << QStringLiteral("not a record");
    // The length is given because the bytes are not a C string; they are not JSON at all.
    QTest::newRow("binary") << QByteArray("\x01\x02\xff\xfe\n", 5) << QStringLiteral("damaged");
}

void TestRecords::unusableLinesAreSkipped()
{
    QFETCH(QByteArray, bad);
    QFETCH(QString, why);
    const QByteArray good = QJsonDocument(historyToJson(sampleRecord(QStringLiteral("updated")))).toJson(QJsonDocument::Compact);
    const QString file = path(QStringLiteral("h.jsonl"));
    // bad already ends in a newline, so an empty line follows it; with only one note expected,
    // blank lines are passed over without a note.
    QVERIFY(writeAll(file, good + '\n' + bad + '\n' + good + '\n'));
    QStringList notes;
    const QList<HistoryRecord> read = readHistory(file, &notes);
    QCOMPARE(read.size(), 2);
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.at(0).contains(QLatin1String("line 2 skipped")), qPrintable(notes.at(0)));
    QVERIFY2(notes.at(0).contains(why), qPrintable(notes.at(0)));
}

// A run that died inside its write left half a line; the next record is whole and readable.
void TestRecords::appendAfterTruncatedLine()
{
    const QByteArray good = QJsonDocument(historyToJson(sampleRecord(QStringLiteral("updated")))).toJson(QJsonDocument::Compact);
    const QString file = path(QStringLiteral("h.jsonl"));
    QVERIFY(writeAll(file, good + '\n' + good.left(40)));
    QString error;
    QVERIFY2(appendHistory(file, sampleRecord(QStringLiteral("failed"), 3), &error), qPrintable(error));
    QStringList notes;
    const QList<HistoryRecord> read = readHistory(file, &notes);
    QCOMPARE(read.size(), 2);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(read.at(1).result, QStringLiteral("failed"));
}

void TestRecords::sizeLimitDropsOldest()
{
    const QString file = path(QStringLiteral("h.jsonl"));
    // The limit is passed to every append, and the file must stay within it after each one.
    const qint64 limit = 4096;
    QString error;
    for (int n = 0; n < 40; ++n) {
        QVERIFY2(appendHistory(file, sampleRecord(QStringLiteral("updated"), n), &error, limit), qPrintable(error));
        QVERIFY2(QFileInfo(file).size() <= limit, qPrintable(QString::number(QFileInfo(file).size())));
    }
    QStringList notes;
    const QList<HistoryRecord> read = readHistory(file, &notes);
    QVERIFY(notes.isEmpty());
    // durationMs is 61500 + n, so if 10 records survive they must be n = 30 to 39, that is 61530
    // to 61539, in that order.
    QVERIFY2(read.size() >= 5 && read.size() < 40, qPrintable(QString::number(read.size())));
    // The newest are kept, in order, without a gap.
    for (int i = 0; i < read.size(); ++i)
        QCOMPARE(read.at(i).durationMs, 61500 + 40 - read.size() + i);
    // The real limit: a file over it comes back under it on the next append.
    QVERIFY(writeAll(file, QByteArray(kHistoryLimitBytes, 'x') + '\n'));
    // With the default limit the oversized junk line is dropped, leaving only the new record.
    QVERIFY(appendHistory(file, sampleRecord(QStringLiteral("current"), 99), &error));
    QVERIFY(QFileInfo(file).size() <= kHistoryLimitBytes);
    QCOMPARE(readHistory(file, &notes).size(), 1);
}

void TestRecords::fileAndFolderArePrivate()
{
    // Neither folder exists yet; appendHistory and writeRunLog must create them.
    const QString folder = path(QStringLiteral("state/kx40t-updater"));
    const QString file = folder + QStringLiteral("/history.jsonl");
    QString error;
    QVERIFY2(appendHistory(file, sampleRecord(QStringLiteral("updated")), &error), qPrintable(error));
    const QString log = writeRunLog(folder + QStringLiteral("/logs"), QDateTime::currentDateTimeUtc(),
                                    QStringLiteral("1-4"), "trace", &error);
    QVERIFY2(!log.isEmpty(), qPrintable(error));
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions all = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser
                                         | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The User flags are removed because Qt sets them from what the current user may do, not from
    // the mode bits; the rest must read 0600 for files and 0700 for folders.
    const auto mode = [&](const QString& p) { return QFileInfo(p).permissions() & all & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser); };
    QCOMPARE(mode(file), owner);
    QCOMPARE(mode(log), owner);
    QCOMPARE(mode(folder), owner | QFileDevice::ExeOwner);
    QCOMPARE(mode(folder + QStringLiteral("/logs")), owner | QFileDevice::ExeOwner);
}

void TestRecords::runLogsKeepNewest()
{
    const QString folder = path(QStringLiteral("logs"));
    const QDateTime base(QDate(2026, 12, 17), QTime(22, 0), Qt::UTC);
    QString error;
    QStringList written;
    for (int i = 0; i < kKeptLogs + 5; ++i) {
        // Each log is one minute after the previous one and holds its own index as its content.
        const QString p = writeRunLog(folder, base.addSecs(i * 60), QStringLiteral("1-4.2"), QByteArray::number(i), &error);
        QVERIFY2(!p.isEmpty(), qPrintable(error));
        written.append(p);
    }
    // The name is the compact UTC start time, a dash, the location and ".log": 22:00:00 on that
    // day gives 20261217T220000Z.
    QCOMPARE(QFileInfo(written.at(0)).fileName(), QStringLiteral("20261217T220000Z-1-4.2.log"));
    // The same second on the same device: a second file, not an overwrite.
    const QString again = writeRunLog(folder, base.addSecs((kKeptLogs + 4) * 60), QStringLiteral("1-4.2"), "again", &error);
    QVERIFY2(!again.isEmpty() && again != written.last(), qPrintable(error + again));
    QCOMPARE(readAll(written.last()), QByteArray::number(kKeptLogs + 4));
    QCOMPARE(readAll(again), QByteArray("again"));
    // A location is never a path.
    const QString odd = writeRunLog(folder, base.addSecs(99999), QStringLiteral("../../x y"), "odd", &error);
    QCOMPARE(QFileInfo(odd).absolutePath(), QFileInfo(folder).absoluteFilePath());
    // Counting "again" and the odd one, kKeptLogs + 7 logs were written, so keeping kKeptLogs
    // removes the seven oldest, indices 0 to 6; index 5 is gone and index 7 remains.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files).size(), kKeptLogs);
    QVERIFY(QFile::exists(odd));
    QVERIFY(!QFile::exists(written.at(5)));
    QVERIFY(QFile::exists(written.at(7)));
}

void TestRecords::traceCaptureKeepsTimedLines()
{
    QLoggingCategory* category = QLoggingCategory::defaultCategory();
    // Debug output is switched off first, so the test can see captureTrace turn it on and then
    // restore it.
    category->setEnabled(QtDebugMsg, false);
    // The handler goes in before the capture starts, so the capture has a handler to pass messages
    // on to.
    const QtMessageHandler previous = qInstallMessageHandler(keepPassed);
    g_passed.clear();
    TraceLog log;
    log.start();
    captureTrace(&log);
    const bool onWhileCapturing = category->isDebugEnabled();
    qDebug("---> request -- eCmd_VersionNumber");
    qWarning("a warning");
    captureTrace(nullptr);
    const bool onAfter = category->isDebugEnabled();
    // Sent after the capture ended, with debug off again, so it must reach neither the trace nor
    // the handler.
    qDebug("not kept");
    qInstallMessageHandler(previous);
    // The handler and the debug setting are restored before any check, so a failing check leaves
    // other tests unaffected.
    category->setEnabled(QtDebugMsg, true);

    QVERIFY(onWhileCapturing);
    QVERIFY(!onAfter);
    // The handler that was there still sees every message; after the capture the debug output
    // is off again, as it was.
    QCOMPARE(g_passed, (QStringList{QStringLiteral("---> request -- eCmd_VersionNumber"), QStringLiteral("a warning")}));
    const QByteArray text = log.text();
    const QList<QByteArray> lines = text.split('\n');
    // The first line carries the start time; every later line begins with the elapsed seconds in
    // brackets, three decimals.
    QVERIFY2(lines.at(0).startsWith("Run started 20"), text.constData());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\[ +\\d+\\.\\d{3}\\] ---> request -- eCmd_VersionNumber$"))
                 .match(QString::fromUtf8(lines.at(1))).hasMatch(),
             text.constData());
    QVERIFY2(lines.at(2).endsWith("] a warning"), text.constData());
    QVERIFY(!text.contains("not kept"));
}

void TestRecords::recorderWritesLogOnlyOnFailure_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("logged");
    QTest::newRow("updated") << QStringLiteral("updated") << false;
    QTest::newRow("current") << QStringLiteral("current") << false;
    QTest::newRow("failed") << QStringLiteral("failed") << true;
    QTest::newRow("stopped") << QStringLiteral("stopped") << true;
}

void TestRecords::recorderWritesLogOnlyOnFailure()
{
    QFETCH(QString, result);
    QFETCH(bool, logged);
    const QString folder = path(QStringLiteral("kx40t-updater"));
    // The folder does not exist yet; the recorder creates it only when it has something to write.
    RunRecorder recorder(QStringLiteral("cli"), QStringLiteral("1.0.1"), folder);
    recorder.begin();
    recorder.trace().append(QStringLiteral("*** process -- eProcess_UpdateDataTransmit sect=3 block=1"));
    recorder.setDevice(QStringLiteral("2-1"), QStringLiteral("SN9"), QStringLiteral("KX40"));
    recorder.setImage({{QStringLiteral("BOOT"), QStringLiteral("V2.00")}});
    // The second list names the areas written: BOOT is; DSP is only read, before and after.
    recorder.setVersionsBefore({{QStringLiteral("BOOT"), QStringLiteral("V1.00")}, {QStringLiteral("DSP"), QStringLiteral("V1.10")}},
                               {QStringLiteral("BOOT")});
    recorder.setVersionsAfter({{QStringLiteral("BOOT"), QStringLiteral("V2.00")}, {QStringLiteral("DSP"), QStringLiteral("V1.10")}});
    recorder.setSleepHeld(true);
    // The same error and failed request go with every result, but only "failed" may keep the
    // failed request.
    const RunRecorder::Written written = recorder.finish(result, QStringLiteral("Error"), QStringLiteral("sector write"));
    QVERIFY2(written.problems.isEmpty(), qPrintable(written.problems.join(QLatin1Char('\n'))));
    // Only "failed" and "stopped" leave a run log.
    QCOMPARE(!written.logPath.isEmpty(), logged);
    QStringList notes;
    const QList<HistoryRecord> read = readHistory(folder + QStringLiteral("/history.jsonl"), &notes);
    QCOMPARE(read.size(), 1);
    const HistoryRecord& r = read.at(0);
    QCOMPARE(r.result, result);
    QCOMPARE(r.log, written.logPath);
    QCOMPARE(r.sleepHeld, true);
    QCOMPARE(r.location, QStringLiteral("2-1"));
    // The areas are the union of the before and after versions: BOOT written and now V2.00, DSP
    // unwritten and still V1.10.
    QCOMPARE(r.areas.size(), 2);
    QCOMPARE(r.areas.at(0).written, true);
    QCOMPARE(r.areas.at(0).after, QStringLiteral("V2.00"));
    QCOMPARE(r.areas.at(1).written, false);
    QCOMPARE(r.areas.at(1).before, QStringLiteral("V1.10"));
    QCOMPARE(r.failedRequest, result == QLatin1String("failed") ? QStringLiteral("sector write") : QString());
    if (logged) {
        QVERIFY(written.logPath.startsWith(folder + QStringLiteral("/logs/")));
        QVERIFY(written.logPath.endsWith(QStringLiteral("-2-1.log")));
        QVERIFY(readAll(written.logPath).contains("eProcess_UpdateDataTransmit sect=3 block=1"));
    } else {
        // Without a log the logs folder is not even created.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/logs")));
    }
    // Once only.
    recorder.finish(result);
    QCOMPARE(readHistory(folder + QStringLiteral("/history.jsonl"), &notes).size(), 1);
}

void TestRecords::runWithoutDeviceLeavesNothing()
{
    const QString folder = path(QStringLiteral("kx40t-updater"));
    RunRecorder recorder(QStringLiteral("window"), QStringLiteral("1.0.1"), folder);
    recorder.begin();
    // No setDevice call was made, so the run is not recorded and not even the folder is created.
    const RunRecorder::Written written = recorder.finish(QStringLiteral("failed"));
    QVERIFY(written.logPath.isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
