// kx40t-update against several virtual KX40Ts at once: --list names each unit, --device picks
// one by location or serial and only that one is written, a --device that names none ends with
// exit code 2 and the units that are there, and without --device the unit the run started on is
// the one it follows through its restarts.

#include "drivers/sim/CaptureImage.h"
#include "resources/Resources.h"

#include "SimEnvironment.h"
#include "tests/ProgramRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#ifndef KX40T_UPDATE_EXE
#error "KX40T_UPDATE_EXE must name the built kx40t-update"
#endif

namespace {

constexpr int kRunTimeoutMs = 180000;

QByteArray embeddedImage()
{
    QFile f(QStringLiteral(":/upd_mini_boot_main.bin"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "V2.00 V2.00": the area versions in a state file, or what is wrong with it.
QString stateVersions(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(no state file)");
    QStringList versions;
    const QJsonArray areas = QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("areas")).toArray();
    for (const QJsonValue& a : areas)
        versions.append(a.toObject().value(QLatin1String("version")).toString().trimmed());
    return versions.join(QLatin1Char(' '));
}

} // namespace

class TestCliUnits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listing_data();
    void listing();
    void noUnitMatches_data();
    void noUnitMatches();
    void onlyTheChosenUnitIsWritten_data();
    void onlyTheChosenUnitIsWritten();

private:
    ProgramRun run(const QStringList& args, const QProcessEnvironment& env) const
    {
        return runProgram(QStringLiteral(KX40T_UPDATE_EXE), args, env, kRunTimeoutMs);
    }

    QByteArray image;
};

void TestCliUnits::initTestCase()
{
    kx40tInitResources();
    image = embeddedImage();
    QVERIFY(image.size() > 100);
}

void TestCliUnits::listing_data()
{
    QTest::addColumn<QString>("sim");
    QTest::addColumn<QString>("device");        // --device, when not empty
    QTest::addColumn<QStringList>("expected");  // "location serial" per listed unit, in order

    QTest::newRow("one unit") << "" << "" << QStringList{"sim-1 KXSIM0001"};
    QTest::newRow("three units") << "devices=3" << ""
                                 << QStringList{"sim-1 KXSIM0001", "sim-2 KXSIM0002", "sim-3 KXSIM0003"};
    QTest::newRow("own serial for one") << "devices=2,1:serial=BENCH-A" << ""
                                        << QStringList{"sim-1 BENCH-A", "sim-2 KXSIM0002"};
    QTest::newRow("chosen by location") << "devices=3" << "sim-2" << QStringList{"sim-2 KXSIM0002"};
    QTest::newRow("chosen by serial") << "devices=3" << "KXSIM0003" << QStringList{"sim-3 KXSIM0003"};
}

void TestCliUnits::listing()
{
    QFETCH(QString, sim);
    QFETCH(QString, device);
    QFETCH(QStringList, expected);
    QStringList args{QStringLiteral("--list")};
    if (!device.isEmpty())
        args << QStringLiteral("--device") << device;

    const ProgramRun r = run(args, simEnvironment(sim));
    QVERIFY2(r.exitedNormally(), r.err.constData());
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QStringList listed;
    const QList<QByteArray> lines = r.out.split('\n');
    QVERIFY2(lines.value(0).startsWith("LOCATION"), r.out.constData());
    for (const QByteArray& line : lines.mid(1)) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 4)
            listed.append(fields.at(0) + QLatin1Char(' ') + fields.at(3));
    }
    QCOMPARE(listed, expected);
}

void TestCliUnits::noUnitMatches_data()
{
    QTest::addColumn<QString>("sim");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("connected");

    QTest::newRow("one unit, update") << "reentry=50" << QStringList{"--device", "1-4.2"} << "sim-1";
    QTest::newRow("one unit, check") << "reentry=50" << QStringList{"--check", "--device", "KXSIM0009"} << "sim-1";
    QTest::newRow("two units") << "reentry=50,devices=2" << QStringList{"--device", "sim-3"} << "sim-1, sim-2";
    QTest::newRow("a serial that was replaced")
        << "reentry=50,devices=2,2:serial=sim-9" << QStringList{"--device", "KXSIM0002"} << "sim-1, sim-2";
}

// As with the usb driver: nothing is touched, exit code 2, and the units that are there are named.
void TestCliUnits::noUnitMatches()
{
    QFETCH(QString, sim);
    QFETCH(QStringList, args);
    QFETCH(QString, connected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString state = dir.filePath(QStringLiteral("unit%n.state"));

    const ProgramRun r = run(args, simEnvironment(sim, state));
    QVERIFY2(r.exitedNormally(), r.err.constData());
    if (r.exitCode != 2)
        qWarning("stdout:\n%s\nstderr:\n%s", r.out.constData(), r.err.constData());
    QCOMPARE(r.exitCode, 2);
    const QByteArray said = r.out + r.err;
    const QString selector = args.last();
    QVERIFY2(said.contains(QStringLiteral("No KX40T matches \"%1\"; connected: %2.").arg(selector, connected).toUtf8()),
             said.constData());
    QVERIFY2(!said.contains("Starting..."), said.constData());
    QCOMPARE(stateVersions(dir.filePath(QStringLiteral("unit1.state"))), QStringLiteral("V1.00 V1.00"));
}

void TestCliUnits::onlyTheChosenUnitIsWritten_data()
{
    QTest::addColumn<QString>("sim");
    QTest::addColumn<QString>("device");  // --device, when not empty
    QTest::addColumn<int>("written");     // the unit that must be written, from 1

    // The chosen unit is not the first listed; the others stay on the bus while it is away.
    QTest::newRow("by location") << "devices=3" << "sim-2" << 2;
    QTest::newRow("by serial") << "devices=3,3:serial=TRAY-7" << "TRAY-7" << 3;
    // Without --device the run starts on the first unit and, while that one is off the bus for
    // its update mode and its restart, does not take up another one that is there all along.
    // (The search polls every 3 s, so the first unit is still away at the first poll.)
    QTest::newRow("first unit, followed") << "devices=2,1:reentry=4000" << "" << 1;
    QTest::newRow("last unit, slow to come back") << "devices=3,3:reentry=4000" << "sim-3" << 3;
}

void TestCliUnits::onlyTheChosenUnitIsWritten()
{
    QFETCH(QString, sim);
    QFETCH(QString, device);
    QFETCH(int, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString state = dir.filePath(QStringLiteral("unit%n.state"));
    const QString capture = dir.filePath(QStringLiteral("unit%n.capture"));
    const int units = sim.section(QLatin1Char(','), 0, 0).section(QLatin1Char('='), 1).toInt();
    QVERIFY(units >= 2);

    // Every unit's files are there before the run (a listing makes them), so the run must leave
    // alone files it could write.
    const QProcessEnvironment env = simEnvironment(QStringLiteral("reentry=50,") + sim, state, capture);
    const ProgramRun listed = run({QStringLiteral("--list")}, env);
    QVERIFY2(listed.exitedNormally() && listed.exitCode == 0, listed.err.constData());

    QStringList args;
    if (!device.isEmpty())
        args << QStringLiteral("--device") << device;
    const ProgramRun r = run(args, env);
    QVERIFY2(r.exitedNormally(), r.err.constData());
    if (r.exitCode != 0)
        qWarning("stdout:\n%s\nstderr:\n%s", r.out.constData(), r.err.constData());
    QCOMPARE(r.exitCode, 0);

    for (int n = 1; n <= units; ++n) {
        const QString unitState = dir.filePath(QStringLiteral("unit%1.state").arg(n));
        QFile unitCapture(dir.filePath(QStringLiteral("unit%1.capture").arg(n)));
        QVERIFY(unitCapture.open(QIODevice::ReadOnly));
        const QByteArray captured = unitCapture.readAll();
        if (n == written) {
            QCOMPARE(stateVersions(unitState), QStringLiteral("V2.00 V2.00"));
            QByteArray rebuilt;
            QString error;
            QVERIFY2(rebuildImageFromCapture(captured, &rebuilt, &error, image.mid(8, 8)), qPrintable(error));
            QVERIFY2(rebuilt == image, "the unit's capture rebuilds the image");
        } else {
            QCOMPARE(stateVersions(unitState), QStringLiteral("V1.00 V1.00"));
            QVERIFY2(captured.isEmpty(), captured.left(400).constData()); // never opened
        }
    }
}

QTEST_GUILESS_MAIN(TestCliUnits)
#include "tst_cli_units.moc"
