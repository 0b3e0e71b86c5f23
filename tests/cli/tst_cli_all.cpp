// kx40t-update over several virtual KX40Ts at once (--all, --device A,B): every chosen unit is
// written as by a single run (its capture rebuilds the image) and a second run finds them current;
// a fault on one unit fails that unit alone; none found ends with exit code 2; --json tags every
// event with its unit; --check reports every unit; a second Ctrl-C stops every unit.

#include "drivers/sim/CaptureImage.h"
#include "resources/Resources.h"
#include "texts/UserTexts.h"

#include "SimEnvironment.h"
#include "tests/ProgramRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#ifndef KX40T_UPDATE_EXE
#error "KX40T_UPDATE_EXE must name the built kx40t-update"
#endif

namespace {

// Bounds each whole program run, and also each wait for output in secondInterruptStopsEveryUnit.
constexpr int kRunTimeoutMs = 240000;

// Returns an empty array if the resource cannot be opened; initTestCase then fails on the size
// check.
QByteArray embeddedImage()
{
    QFile f(QStringLiteral(":/upd_mini_boot_main.bin"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "V2.00 V2.00": the area versions in a state file, or what is wrong with it.
QString stateVersions(const QString& path)
{
    // On failure, returns a text that no version string equals, so a QCOMPARE fails and shows it.
    // A file that is not the expected JSON gives an empty string.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(no state file)");
    QStringList versions;
    const QJsonArray areas = QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("areas")).toArray();
    for (const QJsonValue& a : areas)
        versions.append(a.toObject().value(QLatin1String("version")).toString().trimmed());
    return versions.join(QLatin1Char(' '));
}

// The summary table: location -> the rest of its row.
QMap<QString, QString> tableRows(const QByteArray& out)
{
    QMap<QString, QString> rows;
    const QList<QByteArray> lines = out.split('\n');
    qsizetype header = -1;
    // The last line starting with LOCATION is taken as the header. Without one, header stays -1
    // and the loop below adds nothing.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("LOCATION"))
            header = i;
    }
    for (qsizetype i = header + 1; header >= 0 && i < lines.size(); ++i) {
        // simplified() collapses column padding, so a row's value is the rest of the line
        // single-spaced, as the later contains and endsWith checks expect.
        const QString line = QString::fromUtf8(lines[i]).simplified();
        if (!line.isEmpty())
            rows.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
    }
    return rows;
}

QString oneLine(const char* text)
{
    // Message texts may span lines, while table rows and JSON results hold them on one line.
    return QString::fromLatin1(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

QList<QJsonObject> jsonLines(const QByteArray& out, QString* problem)
{
    QList<QJsonObject> events;
    // Blank lines are skipped. The first line that is not a JSON object sets problem and returns
    // an empty list.
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject()) {
            *problem = QStringLiteral("not a JSON object: ") + QString::fromUtf8(line);
            return {};
        }
        events.append(doc.object());
    }
    return events;
}

} // namespace

class TestCliAll : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void updatesEveryChosenUnit_data();
    void updatesEveryChosenUnit();
    void faultStaysWithItsUnit_data();
    void faultStaysWithItsUnit();
    void noneFound_data();
    void noneFound();
    void jsonEventsNameTheirUnit();
    void checkReportsEveryUnit_data();
    void checkReportsEveryUnit();
    void secondInterruptStopsEveryUnit();

private:
    ProgramRun run(const QStringList& args, const QProcessEnvironment& env) const
    {
        return runProgram(QStringLiteral(KX40T_UPDATE_EXE), args, env, kRunTimeoutMs);
    }
    // Checks that unit n was written: its state holds the image's versions, its capture rebuilds it.
    void checkWritten(const QTemporaryDir& dir, int n) const;

    // Loaded once in initTestCase; every captured write must rebuild exactly these bytes.
    QByteArray image;
};

void TestCliAll::initTestCase()
{
    kx40tInitResources();
    image = embeddedImage();
    QVERIFY(image.size() > 100);
}

void TestCliAll::checkWritten(const QTemporaryDir& dir, int n) const
{
    // The environment names state and capture files with unit%n; these checks expect one file per
    // unit, unit1, unit2 and so on.
    QCOMPARE(stateVersions(dir.filePath(QStringLiteral("unit%1.state").arg(n))), QStringLiteral("V2.00 V2.00"));
    QFile capture(dir.filePath(QStringLiteral("unit%1.capture").arg(n)));
    QVERIFY(capture.open(QIODevice::ReadOnly));
    QByteArray rebuilt;
    QString error;
    QVERIFY2(rebuildImageFromCapture(capture.readAll(), &rebuilt, &error, image.mid(8, 8)), qPrintable(error));
    QVERIFY2(rebuilt == image, qPrintable(QStringLiteral("unit %1's capture rebuilds the image").arg(n)));
}

void TestCliAll::updatesEveryChosenUnit_data()
{
    QTest::addColumn<QString>("sim");
    QTest::addColumn<QStringList>("args");
    // A unit's number n is the n in its location sim-n.
    QTest::addColumn<QList<int>>("written");  // from 1; the others must stay untouched

    QTest::newRow("--all, one unit") << "devices=1" << QStringList{"--all"} << QList<int>{1};
    QTest::newRow("--all, four units") << "devices=4" << QStringList{"--all"} << QList<int>{1, 2, 3, 4};
    QTest::newRow("--all, one slow to come back")
        << "devices=3,2:reentry=restart:4000" << QStringList{"--all"} << QList<int>{1, 2, 3};
    // TRAY-3 is unit 3's serial, set by "3:serial=TRAY-3", and sim-2 is a location, so units 2 and
    // 3 are written.
    QTest::newRow("--device by location and serial")
        << "devices=4,3:serial=TRAY-3" << QStringList{"--device", "TRAY-3,sim-2"} << QList<int>{2, 3};
    // KXSIM0001 is unit 1's serial (as jsonEventsNameTheirUnit also shows), so unit 1 is named
    // twice but written once; unit 2 stays untouched.
    QTest::newRow("--device, one named twice")
        << "devices=3" << QStringList{"--device", "sim-1,KXSIM0001,sim-3"} << QList<int>{1, 3};
}

void TestCliAll::updatesEveryChosenUnit()
{
    QFETCH(QString, sim);
    QFETCH(QStringList, args);
    QFETCH(QList<int>, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The sim text follows a short reentry default, so each row's own settings come after it.
    const QProcessEnvironment env =
        simEnvironment(QStringLiteral("reentry=50,") + sim, dir.filePath(QStringLiteral("unit%n.state")),
                       dir.filePath(QStringLiteral("unit%n.capture")));
    // The first field gives the unit count: "devices=3,2:reentry=restart:4000" gives "devices=3",
    // then 3.
    const int units = sim.section(QLatin1Char(','), 0, 0).section(QLatin1Char('='), 1).toInt();
    // Every unit's files exist before the run, so one that must stay untouched could be written.
    const ProgramRun listed = run({QStringLiteral("--list")}, env);
    QVERIFY2(listed.exitedNormally() && listed.exitCode == 0, listed.err.constData());

    const ProgramRun r = run(args, env);
    QVERIFY2(r.exitedNormally(), r.err.constData());
    if (r.exitCode != 0)
        qWarning("stdout:\n%s\nstderr:\n%s", r.out.constData(), r.err.constData());
    QCOMPARE(r.exitCode, 0);
    const QMap<QString, QString> rows = tableRows(r.out);
    // The table has rows only for the units chosen.
    QCOMPARE(rows.size(), written.size());
    for (int n = 1; n <= units; ++n) {
        const QString location = QStringLiteral("sim-%1").arg(n);
        if (written.contains(n)) {
            checkWritten(dir, n);
            QVERIFY2(rows.value(location).contains(QLatin1String("V1.00 V1.00 -> V2.00 V2.00"))
                         && rows.value(location).endsWith(QLatin1String(" s updated")),
                     qPrintable(rows.value(location)));
            // Not on a terminal: whole lines, each with its unit's location.
            QVERIFY2(r.out.contains(location.toUtf8() + ": Starting..."), r.out.constData());
        } else {
            QCOMPARE(stateVersions(dir.filePath(QStringLiteral("unit%1.state").arg(n))), QStringLiteral("V1.00 V1.00"));
            QVERIFY2(!rows.contains(location), r.out.constData());
            QFile capture(dir.filePath(QStringLiteral("unit%1.capture").arg(n)));
            QVERIFY(capture.open(QIODevice::ReadOnly));
            // The --list run created the file, so an untouched unit leaves it empty rather than
            // missing.
            QCOMPARE(capture.size(), 0);
        }
    }

    // A second run finds every one current.
    const ProgramRun again = run(args, env);
    QVERIFY2(again.exitedNormally() && again.exitCode == 0, again.err.constData());
    const QMap<QString, QString> current = tableRows(again.out);
    QCOMPARE(current.size(), written.size());
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        QVERIFY2(it.value().contains(QLatin1String("V2.00 V2.00 ")) && it.value().endsWith(QLatin1String(" s current")),
                 qPrintable(it.key() + ' ' + it.value()));
}

void TestCliAll::faultStaysWithItsUnit_data()
{
    QTest::addColumn<QString>("fault");    // for unit 2 of three
    QTest::addColumn<QString>("result");   // its row's result
    QTest::addColumn<bool>("endsLast");    // it takes longer than the others to fail

    // The expected row result for every fault except noreturn.
    const QString failed = QStringLiteral("failed: ") + oneLine(messageTable[4]);
    QTest::newRow("unplugged while written") << "2:unplug=40" << failed << false;
    QTest::newRow("every write refused") << "2:ng=data" << failed << false;
    QTest::newRow("garbled version reply") << "2:text8" << failed << false;
    // Awaited for more than a minute: the others' results come first.
    QTest::newRow("not back after its restart") << "2:noreturn=restart"
                                                << QStringLiteral("failed: ") + oneLine(notBackText) << true;
}

// The other units complete, and their results are not held back by the faulty one.
void TestCliAll::faultStaysWithItsUnit()
{
    QFETCH(QString, fault);
    QFETCH(QString, result);
    QFETCH(bool, endsLast);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QProcessEnvironment env =
        simEnvironment(QStringLiteral("devices=3,reentry=50,") + fault, dir.filePath(QStringLiteral("unit%n.state")),
                       dir.filePath(QStringLiteral("unit%n.capture")));

    // JSON makes the order in which the units' results arrive visible.
    const ProgramRun r = run({QStringLiteral("--all"), QStringLiteral("--json")}, env);
    QVERIFY2(r.exitedNormally(), r.err.constData());
    if (r.exitCode != 1)
        qWarning("stdout:\n%s\nstderr:\n%s", r.out.constData(), r.err.constData());
    // Exit code 1: some units failed while others updated.
    QCOMPARE(r.exitCode, 1);
    checkWritten(dir, 1);
    checkWritten(dir, 3);

    QString problem;
    const QList<QJsonObject> events = jsonLines(r.out, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList ended;  // units in the order their results came
    for (const QJsonObject& e : events) {
        if (e.value(QLatin1String("event")).toString() == QLatin1String("result"))
            ended.append(e.value(QLatin1String("location")).toString());
    }
    // Each unit reports exactly one result. Only the slow noreturn case fixes which result comes
    // last.
    QCOMPARE(ended.size(), 3);
    if (endsLast)
        QCOMPARE(ended.last(), QStringLiteral("sim-2"));

    const QJsonObject summary = events.last();
    QCOMPARE(summary.value(QLatin1String("event")).toString(), QStringLiteral("summary"));
    QCOMPARE(summary.value(QLatin1String("exitCode")).toInt(), 1);
    QStringList results;
    for (const QJsonValue& u : summary.value(QLatin1String("units")).toArray())
        results.append(u.toObject().value(QLatin1String("result")).toString());
    // The summary lists units in the order sim-1, sim-2, sim-3, whatever order their results came
    // in.
    QCOMPARE(results, (QStringList{QStringLiteral("updated"), result, QStringLiteral("updated")}));
}

void TestCliAll::noneFound_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");

    QTest::newRow("no driver") << "none" << QStringList{"--all"} << QString::fromLatin1(messageTable[1]);
    QTest::newRow("a chosen unit missing") << "sim" << QStringList{"--device", "sim-1,sim-7"}
                                           << "No KX40T matches \"sim-7\"; connected: sim-1, sim-2.";
    QTest::newRow("a chosen unit missing, json") << "sim" << QStringList{"--device", "KXSIM0009,sim-2", "--json"}
                                                 << "No KX40T matches \"KXSIM0009\"; connected: sim-1, sim-2.";
}

// Nothing is touched: not even the units that are there when one named is not.
void TestCliAll::noneFound()
{
    QFETCH(QString, driver);
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment env = simEnvironment(QStringLiteral("devices=2,reentry=50"),
                                             dir.filePath(QStringLiteral("unit%n.state")),
                                             dir.filePath(QStringLiteral("unit%n.capture")));
    // Replaces the sim driver that simEnvironment always sets, so the "no driver" row runs with
    // "none".
    env.insert(QStringLiteral("KX40T_DRIVER"), driver);

    const ProgramRun r = run(args, env);
    QVERIFY2(r.exitedNormally(), r.err.constData());
    // Exit code 2 covers both no driver and a named unit that is not connected.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(said.toUtf8()), r.err.constData());
    QVERIFY2(!r.out.contains("Starting") && !r.out.contains("status"), r.out.constData());
    for (int n = 1; n <= 2; ++n) {
        QFile capture(dir.filePath(QStringLiteral("unit%1.capture").arg(n)));
        // A capture that is missing or empty shows no unit was spoken to.
        QVERIFY(!capture.exists() || capture.size() == 0);
    }
}

// Every event of a unit's run comes as a single run gives it, with the unit's location and serial.
void TestCliAll::jsonEventsNameTheirUnit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // No capture path: this test reads only the JSON events.
    const QProcessEnvironment env = simEnvironment(QStringLiteral("devices=2,reentry=50,2:serial=TRAY-2"),
                                                   dir.filePath(QStringLiteral("unit%n.state")));
    const ProgramRun r = run({QStringLiteral("--all"), QStringLiteral("--json")}, env);
    QVERIFY2(r.exitedNormally() && r.exitCode == 0, r.err.constData());
    QString problem;
    const QList<QJsonObject> events = jsonLines(r.out, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(!events.isEmpty());

    const QMap<QString, QString> serials{{QStringLiteral("sim-1"), QStringLiteral("KXSIM0001")},
                                         {QStringLiteral("sim-2"), QStringLiteral("TRAY-2")}};
    QMap<QString, QStringList> kinds;  // location -> its events' names, in order
    // The last event is the summary, which belongs to no single unit; every other event must carry
    // a known location and that unit's serial.
    for (const QJsonObject& e : events.mid(0, events.size() - 1)) {
        const QString location = e.value(QLatin1String("location")).toString();
        QVERIFY2(serials.contains(location), QJsonDocument(e).toJson().constData());
        QCOMPARE(e.value(QLatin1String("serial")).toString(), serials.value(location));
        kinds[location].append(e.value(QLatin1String("event")).toString());
    }
    for (const QString& location : serials.keys()) {
        const QStringList k = kinds.value(location);
        // Each unit's events must open with versions, report versions twice, include progress,
        // sector and area events, and close with its result.
        QVERIFY2(k.value(0) == QLatin1String("versions") && k.contains(QLatin1String("progress"))
                     && k.contains(QLatin1String("sector")) && k.contains(QLatin1String("area"))
                     && k.count(QLatin1String("versions")) == 2 && k.last() == QLatin1String("result"),
                 qPrintable(location + QLatin1String(": ") + k.join(QLatin1Char(' '))));
    }
    QCOMPARE(events.last().value(QLatin1String("event")).toString(), QStringLiteral("summary"));
    QCOMPARE(events.last().value(QLatin1String("units")).toArray().size(), 2);
}

void TestCliAll::checkReportsEveryUnit_data()
{
    QTest::addColumn<QString>("sim");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("results");

    // Exit code 10 when a unit has an update available and none failed, 0 when all are current, 1
    // when one fails.
    QTest::newRow("one behind") << "devices=3,1:version=V2.00,3:version=V2.00" << 10
                                << QStringList{"V2.00 V2.00 * current", "V1.00 V1.00 * update available: BOOT, MAIN",
                                               "V2.00 V2.00 * current"};
    QTest::newRow("all current") << "devices=2,version=V2.00" << 0
                                 << QStringList{"V2.00 V2.00 * current", "V2.00 V2.00 * current"};
    QTest::newRow("one failing") << "devices=2,2:text8" << 1
                                 << QStringList{"V1.00 V1.00 * update available: BOOT, MAIN",
                                                "- * failed: " + oneLine(messageTable[4])};
}

// --check reads every unit and writes none.
void TestCliAll::checkReportsEveryUnit()
{
    QFETCH(QString, sim);
    QFETCH(int, exitCode);
    QFETCH(QStringList, results);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // No state file is given, so the devices start from their sim settings alone.
    const QProcessEnvironment env = simEnvironment(QStringLiteral("reentry=50,") + sim, QString(),
                                                   dir.filePath(QStringLiteral("unit%n.capture")));
    const ProgramRun r = run({QStringLiteral("--all"), QStringLiteral("--check")}, env);
    QVERIFY2(r.exitedNormally(), r.err.constData());
    QCOMPARE(r.exitCode, exitCode);
    const QMap<QString, QString> rows = tableRows(r.out);
    QCOMPARE(rows.size(), results.size());
    for (int n = 1; n <= results.size(); ++n) {
        const QString row = rows.value(QStringLiteral("sim-%1").arg(n));
        // "* " stands for the time
        const QRegularExpression expected(QLatin1Char('^') + QRegularExpression::escape(results.at(n - 1))
                                                                  .replace(QLatin1String("\\*"), QLatin1String("[0-9.]+ s"))
                                          + QLatin1Char('$'));
        // The row's first remaining column is skipped before matching.
        QVERIFY2(expected.match(row.section(QLatin1Char(' '), 1)).hasMatch(), qPrintable(row));
        QFile capture(dir.filePath(QStringLiteral("unit%1.capture").arg(n)));
        QVERIFY(capture.open(QIODevice::ReadOnly));
        const QByteArray captured = capture.readAll();
        QVERIFY2(!captured.contains("> F0 7D 30 3E 14 00 70 0A"), "never taken into update mode");
    }
}

// The first Ctrl-C while units are written is refused with the usual notice; the second stops
// every unit on purpose, and the table says so.
void TestCliAll::secondInterruptStopsEveryUnit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Slow flash work keeps the units in their write long enough for both signals.
    const QProcessEnvironment env =
        simEnvironment(QStringLiteral("devices=2,reentry=50,flash=realistic,flashscale=0.2"),
                       dir.filePath(QStringLiteral("unit%n.state")));
    // A QProcess is used instead of runProgram because the signals must be sent while the run is
    // still going.
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KX40T_UPDATE_EXE), {QStringLiteral("--all")});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    // Collects stdout until the text appears. Returns false if no output arrives within
    // kRunTimeoutMs.
    const auto waitFor = [&](const QByteArray& text) {
        while (!out.contains(text)) {
            if (!p.waitForReadyRead(kRunTimeoutMs))
                return false;
            out += p.readAllStandardOutput();
        }
        return true;
    };
    // Both units are being written once each has reported a written sector.
    QVERIFY2(waitFor("sim-1: BOOT sector 1/") && waitFor("sim-2: BOOT sector 1/"), out.constData());
    ::kill(pid_t(p.processId()), SIGINT);
    QByteArray err;
    // Reads both streams until the notice shows on stderr, or output stops.
    while (!err.contains(messageTable[14]) && p.waitForReadyRead(kRunTimeoutMs)) {
        out += p.readAllStandardOutput();
        err += p.readAllStandardError();
    }
    QVERIFY2(err.contains(messageTable[14]), err.constData());
    QCOMPARE(err.count(messageTable[14]), 1);  // one notice for all units
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(kRunTimeoutMs));
    out += p.readAllStandardOutput();
    err += p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 130);
    const QMap<QString, QString> rows = tableRows(out);
    QCOMPARE(rows.size(), 2);
    for (const QString& row : rows)
        QVERIFY2(row.endsWith(QLatin1String(" s stopped")), qPrintable(row));
    for (int n = 1; n <= 2; ++n)
        QVERIFY(stateVersions(dir.filePath(QStringLiteral("unit%1.state").arg(n))) != QLatin1String("V2.00 V2.00"));
}

// No GUI is needed: the tests only start kx40t-update and read its output and files.
QTEST_GUILESS_MAIN(TestCliAll)
#include "tst_cli_all.moc"
