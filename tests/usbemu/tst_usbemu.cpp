// kx40t-update through the real libusb driver against virtual KX40Ts on an emulated USB bus:
// whole updates, the device leaving and returning, a pulled cable, nodes the user may not
// open, interfaces held by others, kernel drivers, and the choice among several devices.

#include "drivers/sim/CaptureImage.h"
#include "resources/Resources.h"
#include "tests/ControlBytes.h"
#include "tests/ProgramRun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Keeps emulated runs short: libusb's event thread polls the emulated node hard.
const char kFastDevice[] = "reentry=100";
constexpr int kRunTimeoutMs = 90000;

QByteArray embeddedImage()
{
    QFile f(QStringLiteral(":/upd_mini_boot_main.bin"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestUsbEmu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeUpdateThenCurrent();
    void unplugDuringTransferThenRecovery();
    void deviceRefused_data();
    void deviceRefused();
    void twoDevices();
    void sameUnitThroughout_data();
    void sameUnitThroughout();
    void slowReturnAfterRestart();
    void hostileDeviceText_data();
    void hostileDeviceText();
    void faultyBus_data();
    void faultyBus();
    void emulationIsCheckedNotTrusted_data();
    void emulationIsCheckedNotTrusted();

private:
    // Runs kx40t-usbemu emuArgs -- command on a device configured by sim, state and capture.
    ProgramRun run(const QStringList& emuArgs, const QStringList& command, const QString& sim,
                   const QString& state = QString(), const QString& capture = QString()) const;
    ProgramRun update(const QStringList& emuArgs, const QStringList& args, const QString& sim,
                      const QString& state = QString(), const QString& capture = QString()) const
    {
        return run(emuArgs, QStringList{QStringLiteral(KX40T_UPDATE_EXE)} + args, sim, state, capture);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QByteArray image;
};

void TestUsbEmu::initTestCase()
{
    kx40tInitResources();
    QVERIFY(dir.isValid());
    image = embeddedImage();
    QVERIFY(image.size() > 16);
}

ProgramRun TestUsbEmu::run(const QStringList& emuArgs, const QStringList& command, const QString& sim,
                           const QString& state, const QString& capture) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX40T_DRIVER"), QStringLiteral("usb"));
    env.insert(QStringLiteral("KX40T_SIM"), sim);
    env.insert(QStringLiteral("KX40T_SIM_STATE"), state);
    env.insert(QStringLiteral("KX40T_SIM_CAPTURE"), capture);
    return runProgram(QStringLiteral(KX40T_USBEMU_EXE), emuArgs + QStringList{QStringLiteral("--")} + command, env,
                      kRunTimeoutMs);
}

#define CHECK_RUN(r, code)                                                                                          \
    do {                                                                                                            \
        QVERIFY2((r).finished, "the run did not end");                                                              \
        QCOMPARE((r).exitStatus, QProcess::NormalExit);                                                             \
        if ((r).exitCode != (code))                                                                                 \
            qWarning("stdout:\n%s\nstderr:\n%s", (r).out.constData(), (r).err.constData());                        \
        QCOMPARE((r).exitCode, (code));                                                                             \
    } while (false)

// A fresh device is updated (it leaves and returns twice: update mode, restart), the capture
// rebuilds the embedded image, and the next run finds it current without leaving the bus.
void TestUsbEmu::wholeUpdateThenCurrent()
{
    const QString state = path(QStringLiteral("whole.state"));
    const QString capture = path(QStringLiteral("whole.capture"));
    const QStringList verbose{QStringLiteral("--verbose")};

    const ProgramRun first = update(verbose, {}, QLatin1String(kFastDevice), state, capture);
    CHECK_RUN(first, 0);
    QVERIFY2(first.out.contains("Completed!"), first.out.constData());
    QVERIFY2(first.err.contains("3 arrivals, 2 removals"), first.err.constData());
    // Each return is a new device address, as a real re-enumeration gives.
    QVERIFY2(first.err.contains("arrived at address 2") && first.err.contains("arrived at address 3")
                 && first.err.contains("arrived at address 4"),
             first.err.constData());

    QByteArray rebuilt;
    QString error;
    QVERIFY2(rebuildImageFromCaptureFile(capture, &rebuilt, &error, image.mid(8, 8)), qPrintable(error));
    QCOMPARE(rebuilt.size(), image.size());
    QVERIFY(rebuilt == image);

    const ProgramRun second = update(verbose, {}, QLatin1String(kFastDevice), state);
    CHECK_RUN(second, 0);
    QVERIFY2(second.out.contains("The latest firmware is already installed."), second.out.constData());
    QVERIFY2(second.err.contains("1 arrivals, 0 removals"), second.err.constData());
}

// The cable is pulled while data blocks are in flight: a clear failure, exit 1, nothing hangs;
// plugged in again, the next run finishes the update.
void TestUsbEmu::unplugDuringTransferThenRecovery()
{
    const QString state = path(QStringLiteral("unplug.state"));
    const ProgramRun pulled =
        update({QStringLiteral("--verbose")}, {}, QStringLiteral("%1,unplug=40").arg(kFastDevice), state);
    CHECK_RUN(pulled, 1);
    QVERIFY2(pulled.err.contains("Error: Update failed."), pulled.err.constData());
    QVERIFY2(pulled.err.contains("left the bus"), pulled.err.constData());

    const ProgramRun again = update({}, {}, QLatin1String(kFastDevice), state);
    CHECK_RUN(again, 0);
    QVERIFY2(again.out.contains("Completed!"), again.out.constData());
}

void TestUsbEmu::deviceRefused_data()
{
    QTest::addColumn<QStringList>("emuArgs");
    QTest::addColumn<bool>("otherUser"); // run as nobody when root (root ignores node modes)
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("node the user may not open")
        << QStringList{QStringLiteral("--node-mode"), QStringLiteral("0000")} << true << 2
        << QByteArray("Install the udev rule 70-kx40t-updater.rules");
    QTest::newRow("interface claimed by another program")
        << QStringList{QStringLiteral("--claimed")} << false << 2
        << QByteArray("is in use by another program or driver");
    QTest::newRow("vendor interface bound to a kernel driver")
        << QStringList{QStringLiteral("--kernel-driver"), QStringLiteral("kx40t-midi"), QStringLiteral("--verbose")}
        << false << 10 << QByteArray("interface 1 detached from kernel driver kx40t-midi");
}

// A KX40T that is there but cannot be used is never reported as missing.
void TestUsbEmu::deviceRefused()
{
    QFETCH(QStringList, emuArgs);
    QFETCH(bool, otherUser);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, expected);

    QStringList command;
    if (otherUser && ::geteuid() == 0)
        command << QStringLiteral("setpriv") << QStringLiteral("--reuid=nobody") << QStringLiteral("--regid=nogroup")
                << QStringLiteral("--clear-groups");
    command << QStringLiteral(KX40T_UPDATE_EXE) << QStringLiteral("--check");
    const ProgramRun r = run(emuArgs, command, QLatin1String(kFastDevice));
    CHECK_RUN(r, exitCode);
    QVERIFY2(r.err.contains(expected), r.err.constData());
    QVERIFY2(!r.err.contains("KX is not detected"), r.err.constData());
}

// Two KX40Ts: --list shows both; --device picks one by location or serial number.
void TestUsbEmu::twoDevices()
{
    const QStringList two{QStringLiteral("--devices"), QStringLiteral("2")};
    const ProgramRun list = update(two, {QStringLiteral("--list")}, QLatin1String(kFastDevice));
    CHECK_RUN(list, 0);
    const QList<QByteArray> lines = list.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(list.out.contains(QByteArray("1-1 ")) && list.out.contains("KX40T-EMU-0001"), list.out.constData());
    QVERIFY2(list.out.contains(QByteArray("1-2 ")) && list.out.contains("KX40T-EMU-0002"), list.out.constData());

    struct Choice {
        const char* device;
        int exitCode;
        int used; // the unit whose capture records the conversation; 0: none
    };
    const Choice choices[] = {{"1-1", 10, 1}, {"KX40T-EMU-0002", 10, 2}, {"1-2", 10, 2}, {"1-3", 2, 0}};
    int n = 0;
    for (const Choice& c : choices) {
        const QString capture = path(QStringLiteral("two-%1-%n.capture").arg(n++));
        const ProgramRun r =
            update(two, {QStringLiteral("--device"), QLatin1String(c.device), QStringLiteral("--check")},
                   QLatin1String(kFastDevice), QString(), capture);
        CHECK_RUN(r, c.exitCode);
        for (int unit = 1; unit <= 2; ++unit)
            QCOMPARE(QFileInfo(QString(capture).replace(QLatin1String("%n"), QString::number(unit))).size() > 0,
                     unit == c.used);
        if (c.exitCode == 2)
            QVERIFY2(r.err.contains("No KX40T matches \"1-3\""), r.err.constData());
    }
}

void TestUsbEmu::sameUnitThroughout_data()
{
    QTest::addColumn<int>("devices");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sim");
    QTest::addColumn<int>("port"); // the unit that must be updated; 0: whichever is found first

    // Off the bus for three port-search ticks (3 s apart) on update-mode entry and on restart.
    QTest::newRow("two, first found, away for three searches")
        << 2 << QStringList() << QStringLiteral("reentry=10000") << 0;
    // Back before the first search, at a new address, among units listed before and after it.
    QTest::newRow("three, first found, back at once")
        << 3 << QStringList() << QString::fromLatin1(kFastDevice) << 0;
    QTest::newRow("three, the middle one by serial, away for two searches")
        << 3 << QStringList{QStringLiteral("--device"), QStringLiteral("KX40T-EMU-0002")}
        << QStringLiteral("reentry=7000") << 2;
}

// Several KX40Ts: the unit chosen at the start is the one updated to the end. Only the updated
// unit leaves the bus (update mode, restart), so the bus's own report tells which one it was.
void TestUsbEmu::sameUnitThroughout()
{
    QFETCH(int, devices);
    QFETCH(QStringList, args);
    QFETCH(QString, sim);
    QFETCH(int, port);

    const ProgramRun r = update({QStringLiteral("--devices"), QString::number(devices), QStringLiteral("--verbose")},
                                args, sim);
    CHECK_RUN(r, 0);
    QVERIFY2(r.out.contains("Completed!"), r.out.constData());
    const QByteArray summary = QStringLiteral("%1 arrivals, 2 removals").arg(devices + 2).toLatin1();
    QVERIFY2(r.err.contains(summary), r.err.constData());

    // Up to the summary: the bus takes every unit off when it closes, after it.
    static const QRegularExpression left(QStringLiteral("KX40T on port (\\d+) left the bus"));
    QList<int> leavers;
    for (auto it = left.globalMatch(QString::fromLocal8Bit(r.err.left(r.err.indexOf(summary)))); it.hasNext();)
        leavers << it.next().captured(1).toInt();
    QCOMPARE(leavers.size(), 2);
    QCOMPARE(leavers.at(1), leavers.at(0));
    if (port != 0)
        QCOMPARE(leavers.at(0), port);
}

// Back 20 s after the restart, beyond the 15 s search: the run says the firmware is written,
// waits, and finds the device at its new address with the new versions.
void TestUsbEmu::slowReturnAfterRestart()
{
    const QString state = path(QStringLiteral("slow.state"));
    const ProgramRun r = update({QStringLiteral("--verbose")}, {}, QStringLiteral("reentry=100,reentry=restart:20000"),
                                state);
    CHECK_RUN(r, 0);
    const int waiting = r.out.indexOf("Firmware written. Waiting for the interface to come back...");
    QVERIFY2(waiting > r.out.indexOf("Rebooting..."), r.out.constData());
    QVERIFY2(r.out.indexOf("Completed!") > waiting, r.out.constData());
    QVERIFY2(!r.err.contains("Update failed"), r.err.constData());
    QVERIFY2(r.err.contains("3 arrivals, 2 removals"), r.err.constData());

    const ProgramRun again = update({}, {QStringLiteral("--check")}, QLatin1String(kFastDevice), state);
    CHECK_RUN(again, 0);
    QVERIFY2(again.out.contains("The latest firmware is already installed."), again.out.constData());
}

void TestUsbEmu::hostileDeviceText_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sim");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out"); // expected in standard output

    const QString fast = QLatin1String(kFastDevice);
    // The kernel hands a serial number on as the device sends it (UTF-8 of its UTF-16 string).
    QTest::newRow("serial number with escape sequences and an 8-bit control")
        << QStringList{"--list"}
        << fast + QStringLiteral(",serial=\x1b]52;c;aGk=\a\x1b[2J") + QChar(0x9B) + QStringLiteral("0001") << 0
        << QByteArray(" \\x1b]52;c;aGk=\\x07\\x1b[2J\\x9b0001 yes");
    QTest::newRow("escape sequences in a version and an area name")
        << QStringList{"--check"} << fast + QStringLiteral(",version=\x1b[2J,areas=BOOT:MAIN:\x1b]0;x\a") << 10
        << QByteArray("\\x1b]0;x\\x07  \\x1b[2J");
    QTest::newRow("8-bit text refused") << QStringList{"--check"} << fast + QStringLiteral(",text8") << 1
                                        << QByteArray();
}

// Through the real driver, what the device reports (its serial number in sysfs, its replies)
// reaches the output escaped or not at all.
void TestUsbEmu::hostileDeviceText()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sim);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    const ProgramRun r = update({}, args, sim);
    CHECK_RUN(r, exitCode);
    QVERIFY2(r.out.contains(out), r.out.constData());
    VERIFY_NO_CONTROL(r.out);
    VERIFY_NO_CONTROL(r.err);
    VERIFY_SEVEN_BIT(r.out);
    VERIFY_SEVEN_BIT(r.err);
}

void TestUsbEmu::faultyBus_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("expected"); // on standard output for a success, else on standard error
    QTest::addColumn<bool>("faulty");         // the bus must have ended transfers as faulty
    QTest::addColumn<bool>("halts");          // the driver must have cleared a halt
    QTest::addColumn<QByteArray>("busNote");  // what the bus reports of the fault

    const QByteArray done("Completed!");
    QTest::newRow("IN halted mid-update") << "halt=in:20" << 0 << done << true << true << QByteArray();
    QTest::newRow("OUT halted mid-update") << "halt=out:15" << 0 << done << true << true << QByteArray();
    QTest::newRow("9 IN errors in a row mid-update") << "usberror=in:12:proto:9" << 0 << done << true << false << QByteArray();
    QTest::newRow("unplug reported as ESHUTDOWN") << "gone=shutdown" << 0 << done << false << false << QByteArray("transfers ended with ESHUTDOWN");
    QTest::newRow("unplug reported as ENOENT") << "gone=noent" << 0 << done << false << false << QByteArray("transfers ended with ENOENT");
    QTest::newRow("back 4 s late after update-mode entry") << "late=entry:4000" << 0 << done << false << false << QByteArray("re-enumerates after 4000 ms");
    QTest::newRow("back 3 s late after the restart") << "late=restart:3000" << 0 << done << false << false << QByteArray("re-enumerates after 3000 ms");
    QTest::newRow("open fails once after update-mode entry") << "openfail=2" << 0 << done << false << false << QByteArray("its node late");
    QTest::newRow("claim busy once after update-mode entry") << "claimfail=2:busy" << 0 << done << false << false << QByteArray("refused with EBUSY");
    QTest::newRow("back at the other speed") << "respeed" << 0 << done << false << false << QByteArray("(full speed)");
    QTest::newRow("cable pulled, reported as EPROTO") << "unplug=40,gone=proto" << 1 << QByteArray("Error: Update failed.")
                                                     << false << false << QByteArray("transfers ended with EPROTO");
    QTest::newRow("never back after update-mode entry") << "late=entry:never" << 1 << QByteArray("Error: Update failed.")
                                                       << false << false << QByteArray("re-enumerates never");
}

// A whole update through a bus that misbehaves (the faults that need the whole update to show;
// tst_usbport shows each fault on a conversation): what the driver can absorb ends in
// "Completed!"; what it cannot fails with the user's message, and a plain run then finishes.
void TestUsbEmu::faultyBus()
{
    QFETCH(QString, faults);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, expected);
    QFETCH(bool, faulty);
    QFETCH(bool, halts);
    QFETCH(QByteArray, busNote);

    const QString state = path(QStringLiteral("faulty-%1.state").arg(QTest::currentDataTag()).replace(' ', '-'));
    QFile::remove(state);
    const ProgramRun r =
        update({QStringLiteral("--verbose")}, {}, QStringLiteral("%1,%2").arg(kFastDevice, faults), state);
    CHECK_RUN(r, exitCode);
    QVERIFY2((exitCode == 0 ? r.out : r.err).contains(expected), (r.out + r.err).constData());
    const QRegularExpression counts(QStringLiteral("(\\d+) faulty transfers, (\\d+) halts cleared"));
    const QRegularExpressionMatch m = counts.match(QString::fromUtf8(r.err));
    QVERIFY2(m.hasMatch(), r.err.constData());
    QVERIFY2(r.err.contains(busNote), r.err.constData());
    if (faulty)
        QVERIFY2(m.captured(1).toInt() > 0, r.err.constData());
    if (halts)
        QVERIFY2(m.captured(2).toInt() > 0, r.err.constData());
    if (exitCode != 0) {
        const ProgramRun again = update({}, {}, QLatin1String(kFastDevice), state);
        CHECK_RUN(again, 0);
        QVERIFY2(again.out.contains("Completed!"), again.out.constData());
    }
}

void TestUsbEmu::emulationIsCheckedNotTrusted_data()
{
    QTest::addColumn<QString>("mark");     // KX40T_USBEMU_PRELOADED as given
    QTest::addColumn<bool>("emulated");    // the command runs, on the emulated bus
    // Set by hand or left over: the emulator still loads the emulation and checks it.
    QTest::newRow("mark set by hand") << "1" << true;
    QTest::newRow("mark of another process") << "999999" << true;
    // The mark says this very process was restarted, yet the library is not there: the
    // library did not load, and the emulator refuses.
    QTest::newRow("restarted without the library") << "self" << false;
}

// The emulator never takes an environment variable's word for the emulation: a command it
// runs meets the emulated bus or does not run at all, and so never reaches a real KX40T.
void TestUsbEmu::emulationIsCheckedNotTrusted()
{
    QFETCH(QString, mark);
    QFETCH(bool, emulated);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX40T_DRIVER"), QStringLiteral("usb"));
    env.insert(QStringLiteral("KX40T_SIM"), QLatin1String(kFastDevice));
    env.remove(QStringLiteral("LD_PRELOAD"));
    env.remove(QStringLiteral("UMOCKDEV_DIR"));
    // A shell that becomes the emulator keeps its process number, which "self" stands for.
    const QString script = mark == QLatin1String("self")
        ? QStringLiteral("KX40T_USBEMU_PRELOADED=$$ exec \"$0\" -- \"$1\" --list")
        : QStringLiteral("KX40T_USBEMU_PRELOADED=%1 exec \"$0\" -- \"$1\" --list").arg(mark);
    const ProgramRun r = runProgram(QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), script, QStringLiteral(KX40T_USBEMU_EXE),
                                     QStringLiteral(KX40T_UPDATE_EXE)},
                                    env, kRunTimeoutMs);
    if (emulated) {
        CHECK_RUN(r, 0);
        QVERIFY2(r.out.contains("KX40T-EMU-0001"), r.out.constData());
    } else {
        CHECK_RUN(r, 125);
        QVERIFY2(r.err.contains("preload library did not load"), r.err.constData());
        QVERIFY2(r.out.isEmpty(), r.out.constData()); // the command never ran
    }
}

QTEST_GUILESS_MAIN(TestUsbEmu)
#include "tst_usbemu.moc"
