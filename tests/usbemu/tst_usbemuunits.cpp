// Several KX40Ts on one emulated bus, each described by the same KX40T_SIM string as the sim
// driver's units: every unit is listed at its own place with its own serial number, a run on one
// unit leaves the others' captures and state files as they were, and a fault on one unit (of the
// device or of the bus) fails that unit only, also when kx40t-update --all runs them all at once.

#include "drivers/sim/CaptureImage.h"
#include "resources/Resources.h"
#include "tests/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kRunTimeoutMs = 120000;

QByteArray embeddedImage()
{
    QFile f(QStringLiteral(":/upd_mini_boot_main.bin"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestUsbEmuUnits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listsEveryUnit_data();
    void listsEveryUnit();
    void updatesOnlyTheChosenUnit_data();
    void updatesOnlyTheChosenUnit();
    void faultStaysWithItsUnit_data();
    void faultStaysWithItsUnit();
    void copiesAtOnceEachHearTheirUnitReturn();
    void allUnitsAtOnce();

private:
    // kx40t-usbemu emuArgs -- command, the units' files in `files` ("cap-%n", "state-%n").
    ProgramRun run(const QStringList& emuArgs, const QStringList& command, const QString& sim,
                   const QString& files) const;
    static QString unitFile(const QString& files, const char* kind, int unit)
    {
        return QStringLiteral("%1/%2-%3").arg(files, QLatin1String(kind)).arg(unit);
    }
    // A fresh folder for the current test row's files.
    QString rowFolder() const;
    // The unit's capture rebuilds the embedded image byte for byte.
    bool captureRebuildsImage(const QString& capture, QString* why) const;

    QTemporaryDir dir;
    QByteArray image;
};

void TestUsbEmuUnits::initTestCase()
{
    kx40tInitResources();
    QVERIFY(dir.isValid());
    image = embeddedImage();
    QVERIFY(image.size() > 16);
}

ProgramRun TestUsbEmuUnits::run(const QStringList& emuArgs, const QStringList& command, const QString& sim,
                                const QString& files) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX40T_DRIVER"), QStringLiteral("usb"));
    env.insert(QStringLiteral("KX40T_SIM"), sim);
    env.insert(QStringLiteral("KX40T_SIM_STATE"), files + QStringLiteral("/state-%n"));
    env.insert(QStringLiteral("KX40T_SIM_CAPTURE"), files + QStringLiteral("/cap-%n"));
    return runProgram(QStringLiteral(KX40T_USBEMU_EXE), emuArgs + QStringList{QStringLiteral("--")} + command, env,
                      kRunTimeoutMs);
}

QString TestUsbEmuUnits::rowFolder() const
{
    const QString name = QStringLiteral("%1-%2").arg(QLatin1String(QTest::currentTestFunction()),
                                                     QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    QDir(dir.path()).mkpath(name);
    return dir.filePath(name);
}

bool TestUsbEmuUnits::captureRebuildsImage(const QString& capture, QString* why) const
{
    QByteArray rebuilt;
    if (!rebuildImageFromCaptureFile(capture, &rebuilt, why, image.mid(8, 8)))
        return false;
    if (rebuilt != image) {
        *why = QStringLiteral("%1 rebuilds %2 bytes that differ from the image's %3")
                   .arg(capture)
                   .arg(rebuilt.size())
                   .arg(image.size());
        return false;
    }
    return true;
}

#define CHECK_RUN(r, code)                                                                                          \
    do {                                                                                                            \
        QVERIFY2((r).finished, "the run did not end");                                                              \
        QCOMPARE((r).exitStatus, QProcess::NormalExit);                                                             \
        if ((r).exitCode != (code))                                                                                 \
            qWarning("stdout:\n%s\nstderr:\n%s", (r).out.constData(), (r).err.constData());                        \
        QCOMPARE((r).exitCode, (code));                                                                             \
    } while (false)

void TestUsbEmuUnits::listsEveryUnit_data()
{
    QTest::addColumn<QStringList>("emuArgs");
    QTest::addColumn<QString>("sim");

    QTest::newRow("devices=3") << QStringList() << "devices=3,reentry=100,3:serial=TRAY-7";
    QTest::newRow("--devices 3") << QStringList{"--devices", "3"} << "reentry=100,3:serial=TRAY-7";
    QTest::newRow("--devices 3 agreeing with devices=3") << QStringList{"--devices", "3"}
                                                         << "devices=3,reentry=100,3:serial=TRAY-7";
}

// Each unit on a port of its own, at an address of its own, with its own serial number.
void TestUsbEmuUnits::listsEveryUnit()
{
    QFETCH(QStringList, emuArgs);
    QFETCH(QString, sim);
    const ProgramRun r = run(emuArgs, {QStringLiteral(KX40T_UPDATE_EXE), QStringLiteral("--list")}, sim, rowFolder());
    CHECK_RUN(r, 0);
    QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    lines.removeFirst();
    std::sort(lines.begin(), lines.end());
    const char* const serials[] = {"KX40T-EMU-0001", "KX40T-EMU-0002", "TRAY-7"};
    QSet<QByteArray> addresses;
    for (int i = 0; i < 3; ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields.at(0), QByteArray("1-") + QByteArray::number(i + 1));
        QCOMPARE(fields.at(3), QByteArray(serials[i]));
        addresses.insert(fields.at(1));
    }
    QCOMPARE(addresses.size(), 3);
}

void TestUsbEmuUnits::updatesOnlyTheChosenUnit_data()
{
    QTest::addColumn<QString>("device"); // as --device is given it
    QTest::addColumn<int>("unit");

    QTest::newRow("by location") << "1-2" << 2;
    QTest::newRow("by serial number") << "TRAY-7" << 3;
}

// The chosen unit is updated and its capture rebuilds the image; the other units' captures stay
// empty and their state files keep every byte.
void TestUsbEmuUnits::updatesOnlyTheChosenUnit()
{
    QFETCH(QString, device);
    QFETCH(int, unit);
    const QString files = rowFolder();
    const QString sim = QStringLiteral("devices=3,reentry=100,3:serial=TRAY-7");

    // A first run writes each unit's state file as it starts.
    const ProgramRun list = run({}, {QStringLiteral(KX40T_UPDATE_EXE), QStringLiteral("--list")}, sim, files);
    CHECK_RUN(list, 0);
    QByteArray before[4];
    for (int n = 1; n <= 3; ++n) {
        before[n] = contents(unitFile(files, "state", n));
        QVERIFY2(!before[n].isEmpty(), qPrintable(unitFile(files, "state", n)));
    }

    const ProgramRun r =
        run({}, {QStringLiteral(KX40T_UPDATE_EXE), QStringLiteral("--device"), device}, sim, files);
    CHECK_RUN(r, 0);
    QVERIFY2(r.out.contains("Completed!"), r.out.constData());
    for (int n = 1; n <= 3; ++n) {
        const QString capture = unitFile(files, "cap", n);
        if (n == unit) {
            QString why;
            QVERIFY2(captureRebuildsImage(capture, &why), qPrintable(why));
            QVERIFY(contents(unitFile(files, "state", n)) != before[n]);
        } else {
            QCOMPARE(QFileInfo(capture).size(), qint64(0));
            QVERIFY2(contents(unitFile(files, "state", n)) == before[n], qPrintable(unitFile(files, "state", n)));
        }
    }
}

void TestUsbEmuUnits::faultStaysWithItsUnit_data()
{
    QTest::addColumn<QString>("faults"); // for unit 2
    QTest::addColumn<QByteArray>("busNote");

    QTest::newRow("cable pulled mid-update") << "2:unplug=40" << QByteArray("port 2 left the bus");
    QTest::newRow("never back on the bus after update-mode entry")
        << "2:late=entry:never" << QByteArray("port 2 re-enumerates never");
    QTest::newRow("unplug reported as EPROTO") << "2:unplug=40,2:gone=proto"
                                               << QByteArray("transfers ended with EPROTO");
}

// On one bus, unit 2 fails by its own fault (of the device or of the bus); unit 1, updated next
// on the same bus, completes, and its capture rebuilds the image.
void TestUsbEmuUnits::faultStaysWithItsUnit()
{
    QFETCH(QString, faults);
    QFETCH(QByteArray, busNote);
    const QString files = rowFolder();
    const QString script = QStringLiteral("\"$0\" --device 1-2; echo \"unit 2 ended with $?\"; exec \"$0\" --device 1-1");
    const ProgramRun r = run({QStringLiteral("--verbose")},
                             {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral(KX40T_UPDATE_EXE)},
                             QStringLiteral("devices=2,reentry=100,") + faults, files);
    CHECK_RUN(r, 0);
    QVERIFY2(r.out.contains("unit 2 ended with 1"), r.out.constData());
    QVERIFY2(r.err.contains("Error: Update failed."), r.err.constData());
    QVERIFY2(r.err.contains(busNote), r.err.constData());
    QVERIFY2(r.out.indexOf("Completed!") > r.out.indexOf("unit 2 ended with 1"), r.out.constData());
    QString why;
    QVERIFY2(captureRebuildsImage(unitFile(files, "cap", 1), &why), qPrintable(why));
    // Unit 2's bus faults are not unit 1's: each time it left, its transfers ended as a plain unplug's.
    static const QRegularExpression left(QStringLiteral("KX40T on port 1 left the bus \\(address \\d+, transfers ended with (\\w+)\\)"));
    int departures = 0;
    for (auto it = left.globalMatch(QString::fromLocal8Bit(r.err)); it.hasNext(); ++departures)
        QCOMPARE(it.next().captured(1), QStringLiteral("ENODEV"));
    QVERIFY2(departures >= 2, r.err.constData()); // update-mode entry and restart
}

// Three copies of the program, each updating its own unit at the same time: every one of them
// must see its unit come back after update-mode entry and after the restart.
void TestUsbEmuUnits::copiesAtOnceEachHearTheirUnitReturn()
{
    const QString files = rowFolder();
    const QString script = QStringLiteral(
        "\"$0\" --device 1-1 >/dev/null & a=$!; \"$0\" --device 1-2 >/dev/null & b=$!; "
        "\"$0\" --device 1-3 >/dev/null & c=$!; "
        "wait $a; echo \"unit 1 ended with $?\"; wait $b; echo \"unit 2 ended with $?\"; "
        "wait $c; echo \"unit 3 ended with $?\"");
    const ProgramRun r = run({}, {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral(KX40T_UPDATE_EXE)},
                             QStringLiteral("devices=3,reentry=100"), files);
    CHECK_RUN(r, 0);
    for (int n = 1; n <= 3; ++n) {
        QVERIFY2(r.out.contains(QStringLiteral("unit %1 ended with 0").arg(n).toLatin1()),
                 (r.out + r.err).constData());
        QString why;
        QVERIFY2(captureRebuildsImage(unitFile(files, "cap", n), &why), qPrintable(why));
    }
}

// kx40t-update --all over the real driver: a unit pulled out mid-update fails alone, the others'
// captures rebuild the image, and the next run updates it and finds the others current.
void TestUsbEmuUnits::allUnitsAtOnce()
{
    const QString files = rowFolder();
    const QStringList command{QStringLiteral(KX40T_UPDATE_EXE), QStringLiteral("--all")};
    const ProgramRun first = run({}, command, QStringLiteral("devices=3,reentry=100,2:unplug=40"), files);
    CHECK_RUN(first, 1);
    const auto resultOf = [](const ProgramRun& r, const char* location) {
        static const QRegularExpression row(QStringLiteral("^(\\S+)\\s+KX40T-EMU-\\d+\\s.*\\s(updated|current|failed)"),
                                            QRegularExpression::MultilineOption);
        for (auto it = row.globalMatch(QString::fromLocal8Bit(r.out)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1) == QLatin1String(location))
                return m.captured(2);
        }
        return QString();
    };
    QCOMPARE(resultOf(first, "1-1"), QStringLiteral("updated"));
    QCOMPARE(resultOf(first, "1-2"), QStringLiteral("failed"));
    QCOMPARE(resultOf(first, "1-3"), QStringLiteral("updated"));
    for (const int n : {1, 3}) {
        QString why;
        QVERIFY2(captureRebuildsImage(unitFile(files, "cap", n), &why), qPrintable(why));
    }

    const ProgramRun second = run({}, command, QStringLiteral("devices=3,reentry=100"), files);
    CHECK_RUN(second, 0);
    QCOMPARE(resultOf(second, "1-1"), QStringLiteral("current"));
    QCOMPARE(resultOf(second, "1-2"), QStringLiteral("updated"));
    QCOMPARE(resultOf(second, "1-3"), QStringLiteral("current"));
}

QTEST_GUILESS_MAIN(TestUsbEmuUnits)
#include "tst_usbemuunits.moc"
