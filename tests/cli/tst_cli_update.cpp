// End-to-end runs of the built kx40t-update against the virtual KX40T.
// The device is configured through its environment: an instant link and a short time off
// the bus, so a whole update takes the engine's own polling intervals and little more.

#include "texts/UserTexts.h"
#include "drivers/sim/CaptureImage.h"
#include "resources/Resources.h"
#include "updatefile/UpdateFileLayout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "SimEnvironment.h"
#include "tests/ControlBytes.h"
#include "tests/ProgramRun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

#ifndef KX40T_UPDATE_EXE
#error "KX40T_UPDATE_EXE must name the built kx40t-update"
#endif

namespace {

// Runs the built kx40t-update as a child process against the virtual KX40T and checks its exit
// code, standard output and standard error. initTestCase must run first: it loads the embedded
// image and writes the damaged, good, fifo and large files into the temporary directory, which the
// exitCodes rows name with an @ prefix. Each test builds an environment with simEnvironment,
// sometimes with a state file so that several runs share one device. Tests either call run() for a
// whole run or drive a QProcess directly to send signals once given text appears. The JSON test
// also rebuilds the image from a wire capture and compares it byte for byte.
constexpr int kRunTimeoutMs = 180000;  // a whole update with the engine's real intervals, under sanitizers
// Base simulator settings shared by every test; a test adds settings after a comma, e.g.
// "reentry=50,delay=data:20" in secondInterruptStopsTheUpdate.
const char kFastDevice[] = "reentry=50";

// Copies entry index of messageTable into a QByteArray so it can be searched for in captured
// output; index must name an existing entry of the table.
QByteArray message(int index)
{
    return QByteArray(messageTable[index]);
}

// Reads the image from the resources loaded by kx40tInitResources; if the file cannot be opened it
// returns an empty array, which the size check in initTestCase then fails.
QByteArray embeddedImage()
{
    QFile f(QStringLiteral(":/upd_mini_boot_main.bin"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test case. Each private slot is a test function, and a slot ending in _data supplies the rows
// for the slot of the same name without that suffix. The tests run in declaration order after
// initTestCase.
class TestCliUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exitCodes_data();
    void exitCodes();
    void wholeUpdateAsJson();
    void interruptDuringUpdateDoesNotStopIt();
    void interruptBeforeUpdateQuitsAtOnce();
    void vanishedReaderDoesNotStopUpdate();
    void secondInterruptStopsTheUpdate();
    void hostileDeviceTextShownEscaped_data();
    void hostileDeviceTextShownEscaped();

private:
    // Starts the built program with these arguments and environment and waits up to kRunTimeoutMs.
    // The ProgramRun that comes back carries the exit status, the exit code and both captured
    // outputs.
    ProgramRun run(const QStringList& args, const QProcessEnvironment& env) const
    {
        return runProgram(QStringLiteral(KX40T_UPDATE_EXE), args, env, kRunTimeoutMs);
    }
    // Puts a device state file in the temporary directory. Runs given the same name share one
    // device, so each test uses its own name.
    QString statePath(const QString& name) const { return dir.filePath(name); }

    // Kept for the whole test case, so the files that initTestCase writes here stay available to
    // every later test.
    QTemporaryDir dir;
    // The embedded image, kept so the image rebuilt from the wire capture can be compared against
    // it.
    QByteArray image;
    QString damagedImagePath;
};

void TestCliUpdate::initTestCase()
{
    kx40tInitResources();
    QVERIFY(dir.isValid());
    image = embeddedImage();
    // Above 100 bytes, index 60 (flipped below) lies inside the image, and mid(8, 8) in
    // wholeUpdateAsJson has all eight bytes.
    QVERIFY(image.size() > 100);

    // One flipped byte inside the first area: the CRC no longer matches.
    QByteArray damaged = image;
    // XOR with 0x01 changes exactly one bit, so the byte differs whatever its value was.
    damaged[60] = char(damaged.at(60) ^ 0x01);
    damagedImagePath = dir.filePath(QStringLiteral("damaged.bin"));
    QFile f(damagedImagePath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Comparing the written count with the size catches a short write, which would leave a file
    // damaged in some other way than the one flipped byte.
    QCOMPARE(f.write(damaged), damaged.size());

    QFile good(dir.filePath(QStringLiteral("good.bin")));
    QVERIFY(good.open(QIODevice::WriteOnly));
    QCOMPARE(good.write(image), image.size());
    // A named pipe for the "image is a fifo" row. With no writer, opening it for reading would
    // block, so that row expects it to be refused as not a regular file. mkfifo returns 0 here
    // only because the directory starts empty.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.bin"))).constData(), 0644), 0);
    // One byte more than an update file can be; sparse, so it takes no disk.
    QFile large(dir.filePath(QStringLiteral("large.bin")));
    QVERIFY(large.open(QIODevice::WriteOnly));
    // One byte past UpdateFileLayout::kMaxFileSize, so the size limit is tested right at its
    // boundary; the matching row expects the limit printed as 4294967295.
    QVERIFY(large.resize(UpdateFileLayout::kMaxFileSize + 1));
}

// Each row is one run of the program. out and err are substrings to look for, and an empty
// QByteArray matches any output, because contains() of an empty array is true.
void TestCliUpdate::exitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("driverEnv");  // KX40T_DRIVER
    QTest::addColumn<QString>("sim");        // KX40T_SIM
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");     // expected in standard output
    QTest::addColumn<QByteArray>("err");     // expected in standard error

    const QString fresh = QLatin1String(kFastDevice);
    const QString current = fresh + QStringLiteral(",version=V2.00 ");
    QTest::newRow("version") << QStringList{"--version"} << "sim" << fresh << 0 << QByteArray("1.0.1\n")
                             << QByteArray();
    QTest::newRow("help") << QStringList{"--help"} << "sim" << fresh << 0 << QByteArray("--check") << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--force"} << "sim" << fresh << 64 << QByteArray()
                                    << QByteArray("--help");
    QTest::newRow("argument") << QStringList{"now"} << "sim" << fresh << 64 << QByteArray() << QByteArray("now");
    QTest::newRow("unknown driver") << QStringList{"--driver", "floppy"} << "sim" << fresh << 64 << QByteArray()
                                    << QByteArray("floppy");
    QTest::newRow("no driver by option") << QStringList{"--driver", "none"} << "sim" << fresh << 2 << QByteArray()
                                         << message(1);
    QTest::newRow("no driver by environment") << QStringList{} << "none" << fresh << 2 << QByteArray() << message(1);
    // The environment says none but --driver sim is given, and the run reaches the device (exit
    // 10), so the option takes precedence over KX40T_DRIVER.
    QTest::newRow("option overrides environment") << QStringList{"--check", "--driver", "sim"} << "none" << fresh
                                                  << 10 << QByteArray("Update available: BOOT, MAIN")
                                                  << QByteArray();
    // A damaged image and a missing one give the same exit code 3 and the same message(15).
    QTest::newRow("damaged image") << QStringList{"--image", "@damaged"} << "sim" << fresh << 3 << QByteArray()
                                   << message(15);
    QTest::newRow("missing image") << QStringList{"--image", "@missing"} << "sim" << fresh << 3 << QByteArray()
                                   << message(15);
    // Another image is a test aid for the virtual KX40T, never flashed to a real one.
    const QByteArray imageForSimOnly("--image is only for the virtual KX40T");
    // These three rows reject --image with exit 64 when the driver is not sim. The driver can come
    // from the environment, from an option that overrides a sim environment, or be none.
    QTest::newRow("image with the usb driver") << QStringList{"--image", "@good"} << "usb" << fresh << 64
                                               << QByteArray() << imageForSimOnly;
    QTest::newRow("image with the usb driver by option") << QStringList{"--driver", "usb", "--image", "@good"} << "sim"
                                                         << fresh << 64 << QByteArray() << imageForSimOnly;
    QTest::newRow("image without a driver") << QStringList{"--image", "@good"} << "none" << fresh << 64
                                            << QByteArray() << imageForSimOnly;
    // A fifo and a character device both fail the regular-file check with exit 3, so neither is
    // ever read.
    QTest::newRow("image is a fifo") << QStringList{"--image", "@fifo"} << "sim" << fresh << 3 << QByteArray()
                                     << QByteArray("fifo.bin is not a regular file");
    QTest::newRow("image is a device") << QStringList{"--image", "/dev/zero"} << "sim" << fresh << 3 << QByteArray()
                                       << QByteArray("/dev/zero is not a regular file");
    QTest::newRow("image too large") << QStringList{"--image", "@large"} << "sim" << fresh << 3 << QByteArray()
                                     << QByteArray("more than the 4294967295 bytes an update file can be");
    QTest::newRow("image of the virtual device") << QStringList{"--check", "--image", "@good"} << "sim" << fresh
                                                 << 10 << QByteArray("Update available: BOOT, MAIN") << QByteArray();
    QTest::newRow("check, areas differ") << QStringList{"--check"} << "sim" << fresh << 10
                                         << QByteArray(" to be updated.") << QByteArray();
    QTest::newRow("check, current") << QStringList{"--check"} << "sim" << current << 0 << message(2)
                                    << QByteArray();
    QTest::newRow("already current") << QStringList{} << "sim" << current << 0 << message(2) << QByteArray();
    // A version the device cannot state is not taken for the latest one.
    for (const char* version : {"garbage", "V2", "V1-00"}) {
        QTest::newRow(qPrintable(QStringLiteral("check, unreadable version %1").arg(QLatin1String(version))))
            << QStringList{"--check"} << "sim" << fresh + QStringLiteral(",version=") + QLatin1String(version) << 10
            << QByteArray("Update available: BOOT, MAIN") << QByteArray();
    }
    // Every data block answered NG: three tries of the first block, then the run fails.
    QTest::newRow("update fails") << QStringList{} << "sim" << fresh + QStringLiteral(",ng=data") << 1
                                  << QByteArray("Starting...") << message(4);
}

void TestCliUpdate::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(QString, driverEnv);
    QFETCH(QString, sim);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    for (QString& a : args) {
        // @damaged maps to the stored path and @missing to a file never created. Any other @name
        // becomes name.bin in the directory, which is how @good, @fifo and @large reach the files
        // from initTestCase.
        if (a == QLatin1String("@damaged"))
            a = damagedImagePath;
        else if (a == QLatin1String("@missing"))
            a = dir.filePath(QStringLiteral("no-such-image.bin"));
        else if (a.startsWith(QLatin1Char('@')))
            a = dir.filePath(a.mid(1) + QStringLiteral(".bin"));
    }
    // Only simulator settings are passed here; the tests below add a state file when a device must
    // carry over between runs.
    QProcessEnvironment env = simEnvironment(sim);
    // insert replaces any KX40T_DRIVER that simEnvironment set, so the row's driverEnv column
    // decides.
    env.insert(QStringLiteral("KX40T_DRIVER"), driverEnv);

    const ProgramRun r = run(args, env);
    QCOMPARE(r.exitStatus, QProcess::NormalExit);
    // Both outputs are printed before the comparison, because a failing QCOMPARE returns from the
    // test function at once.
    if (r.exitCode != exitCode)
        qWarning("stdout:\n%s\nstderr:\n%s", r.out.constData(), r.err.constData());
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.out.contains(out), r.out.constData());
    QVERIFY2(r.err.contains(err), r.err.constData());
    // The engine's trace is hidden without --trace.
    QVERIFY2(!r.err.contains("*** process"), r.err.constData());
    // Rows expecting exit 64, and the --version row, must not print device versions. "Firmware
    // versions" is the text that a run reading the device prints.
    if (exitCode == 64 || args.contains(QLatin1String("--version")))
        QVERIFY2(!r.out.contains("Firmware versions"), "the device is not touched");
}

// --check before, a whole update as a JSON event stream with a wire capture, --check and a
// plain run after, all on one device state; the capture rebuilds the embedded image.
void TestCliUpdate::wholeUpdateAsJson()
{
    // The four runs below all share this state file, so each one sees the device as the run before
    // left it.
    const QString state = statePath(QStringLiteral("json.state"));
    const QString capture = statePath(QStringLiteral("json.capture"));
    const QString sim = QLatin1String(kFastDevice);

    const ProgramRun before = run({QStringLiteral("--check")}, simEnvironment(sim, state));
    QCOMPARE(before.exitCode, 10);

    // Only the update run gets a capture path, so the capture holds only the update's traffic.
    const ProgramRun update = run({QStringLiteral("--json")}, simEnvironment(sim, state, capture));
    QCOMPARE(update.exitStatus, QProcess::NormalExit);
    if (update.exitCode != 0)
        qWarning("stdout:\n%s\nstderr:\n%s", update.out.constData(), update.err.constData());
    QCOMPARE(update.exitCode, 0);

    QList<QJsonObject> events;
    // Every non-empty line must be one JSON object with an "event" key. Any other line fails the
    // test, so in --json mode stdout carries nothing but events.
    for (const QByteArray& line : update.out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), line.constData());
        QVERIFY2(doc.object().contains(QLatin1String("event")), line.constData());
        events.append(doc.object());
    }
    // Returns the events of one kind in the order they were emitted; all the order checks below
    // depend on that.
    const auto ofKind = [&](const char* kind) {
        QList<QJsonObject> found;
        for (const QJsonObject& e : events) {
            if (e.value(QLatin1String("event")).toString() == QLatin1String(kind))
                found.append(e);
        }
        return found;
    };

    // Versions before and after: both areas written, then both at the image's version.
    const QList<QJsonObject> versions = ofKind("versions");
    // Exactly two versions events: the device as read before the update, then after.
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions.at(0).value(QLatin1String("stage")).toString(), QStringLiteral("device"));
    QCOMPARE(versions.at(1).value(QLatin1String("stage")).toString(), QStringLiteral("updated"));
    for (const QJsonValue& v : versions.at(0).value(QLatin1String("areas")).toArray()) {
        const QJsonObject row = v.toObject();
        QCOMPARE(row.value(QLatin1String("device")).toString(), QStringLiteral("V1.00"));
        QCOMPARE(row.value(QLatin1String("image")).toString(), QStringLiteral("V2.00"));
        // Every area starts at V1.00 against the image's V2.00, so every area must be marked for
        // writing.
        QVERIFY(row.value(QLatin1String("write")).toBool());
    }
    const QJsonArray after = versions.at(1).value(QLatin1String("areas")).toArray();
    QCOMPARE(after.size(), 2);
    for (const QJsonValue& v : after)
        QCOMPARE(v.toObject().value(QLatin1String("device")).toString(), QStringLiteral("V2.00"));

    // The window's status texts, in its order.
    QStringList statuses;
    for (const QJsonObject& e : ofKind("status"))
        statuses.append(e.value(QLatin1String("text")).toString());
    QCOMPARE(statuses, (QStringList{"Starting...", "Executing...", "Update is completed.", "Rebooting...",
                                    "Completed!"}));

    QStringList areaStates;
    for (const QJsonObject& e : ofKind("area"))
        areaStates.append(e.value(QLatin1String("area")).toString() + QLatin1Char(' ')
                          + e.value(QLatin1String("state")).toString());
    QCOMPARE(areaStates, (QStringList{"BOOT updating", "BOOT updated", "MAIN updating", "MAIN updated"}));

    // Progress counts every block once, up to the total: 16 blocks of BOOT and 256 of MAIN.
    const QList<QJsonObject> progress = ofKind("progress");
    // 272 is 16 BOOT blocks plus 256 MAIN blocks, one progress event each.
    QCOMPARE(progress.size(), 272);
    qint64 lastBytes = 0;
    for (int i = 0; i < progress.size(); ++i) {
        const QJsonObject& p = progress.at(i);
        // value counts from 1. For example i = 16, the first MAIN block, must report value 17 out
        // of total 272.
        QCOMPARE(p.value(QLatin1String("value")).toInt(), i + 1);
        QCOMPARE(p.value(QLatin1String("total")).toInt(), 272);
        QCOMPARE(p.value(QLatin1String("area")).toString(), QLatin1String(i < 16 ? "BOOT" : "MAIN"));
        const qint64 bytes = p.value(QLatin1String("bytes")).toInteger();
        // bytes must rise strictly with each event; a repeated or reordered block would break
        // this.
        QVERIFY(bytes > lastBytes);
        lastBytes = bytes;
    }
    QCOMPARE(progress.last().value(QLatin1String("percent")).toInt(), 100);
    QCOMPARE(ofKind("sector").size(), 4 + 16);
    QCOMPARE(ofKind("notice").size(), 0);

    const QList<QJsonObject> results = ofKind("result");
    QCOMPARE(results.size(), 1);
    // The single result event must also be the last event of the stream.
    QCOMPARE(events.last(), results.first());
    QCOMPARE(results.first().value(QLatin1String("exitCode")).toInt(), 0);
    QCOMPARE(results.first().value(QLatin1String("outcome")).toString(), QStringLiteral("updated"));

    // What crossed the wire is the embedded image, byte for byte.
    QByteArray rebuilt;
    QString error;
    // Passes the image's eight bytes from offset 8 to the rebuild; if it returns false, error
    // holds the reason, which is shown as the failure message.
    QVERIFY2(rebuildImageFromCaptureFile(capture, &rebuilt, &error, image.mid(8, 8)), qPrintable(error));
    // Comparing the sizes first gives a clearer failure than the byte comparison alone.
    QCOMPARE(rebuilt.size(), image.size());
    QVERIFY(rebuilt == image);

    // The same device is now current.
    const ProgramRun check = run({QStringLiteral("--check")}, simEnvironment(sim, state));
    QCOMPARE(check.exitCode, 0);
    QVERIFY2(check.out.contains(message(2)), check.out.constData());
    const ProgramRun again = run({}, simEnvironment(sim, state));
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.contains(message(2)), again.out.constData());
    // A second plain run on a current device must stop before "Starting...", so nothing is written
    // again.
    QVERIFY2(!again.out.contains("Starting..."), again.out.constData());
}

// Ctrl-C and SIGTERM while the device is being written are refused with the window's text.
void TestCliUpdate::interruptDuringUpdateDoesNotStopIt()
{
    QProcess p;
    p.setProcessEnvironment(simEnvironment(QLatin1String(kFastDevice), statePath(QStringLiteral("interrupt.state"))));
    p.start(QStringLiteral(KX40T_UPDATE_EXE), QStringList{});
    QVERIFY(p.waitForStarted());

    QByteArray out;
    // Appends stdout to out across calls, so text read during an earlier call still counts. It
    // stops when the process exits or after kRunTimeoutMs, and returns whether the text arrived.
    const auto readUntil = [&](const QByteArray& text) {
        QElapsedTimer clock;
        clock.start();
        while (!out.contains(text) && p.state() == QProcess::Running && clock.elapsed() < kRunTimeoutMs) {
            p.waitForReadyRead(1000);
            out += p.readAllStandardOutput();
        }
        return out.contains(text);
    };
    QVERIFY2(readUntil("Starting..."), out.constData());
    // SIGINT goes in right after "Starting...", then SIGTERM after "Executing...", so both signals
    // land during the write.
    QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
    QVERIFY2(readUntil("Executing..."), out.constData());
    QCOMPARE(::kill(pid_t(p.processId()), SIGTERM), 0);

    QVERIFY(p.waitForFinished(kRunTimeoutMs));
    out += p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // Exit code 0 and "Completed!" show that neither signal stopped the update.
    QCOMPARE(p.exitCode(), 0);
    // message(14) appears once for each refused signal, two in all.
    QCOMPARE(err.count(message(14)), 2);
    QVERIFY2(out.contains("Completed!"), out.constData());
    QVERIFY2(out.contains("Firmware versions after the update"), out.constData());
}

// Outside an update an interrupt ends the run at once, here while the device is slow to
// answer the first version read.
void TestCliUpdate::interruptBeforeUpdateQuitsAtOnce()
{
    QProcess p;
    // The version reply is held back 4000 ms, which leaves time to signal while the program waits
    // for it.
    p.setProcessEnvironment(simEnvironment(QLatin1String(kFastDevice) + QStringLiteral(",delay=version:4000")));
    // --trace puts the request lines on stderr; the loop below waits for one of them.
    p.start(QStringLiteral(KX40T_UPDATE_EXE), {QStringLiteral("--trace")});
    QVERIFY(p.waitForStarted());

    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    // Waiting for the version request to be sent makes sure SIGTERM arrives during the 4000 ms
    // wait, not before the device is asked.
    while (!err.contains("---> request -- eCmd_VersionNumber") && p.state() == QProcess::Running
           && clock.elapsed() < kRunTimeoutMs) {
        p.waitForReadyRead(1000);
        err += p.readAllStandardError();
    }
    QVERIFY2(err.contains("---> request -- eCmd_VersionNumber"), err.constData());
    QCOMPARE(::kill(pid_t(p.processId()), SIGTERM), 0);

    QVERIFY(p.waitForFinished(kRunTimeoutMs));
    const QByteArray out = p.readAllStandardOutput();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // A run ended by a signal exits with 128 plus the signal number: 128 + 15 = 143 for SIGTERM.
    QCOMPARE(p.exitCode(), 128 + SIGTERM);
    // Had the signal been held back, the delayed reply would have been reported.
    QVERIFY2(!out.contains("Firmware versions"), out.constData());
}

// A reader that closes the pipe early (here head) must not kill the updater half-way.
void TestCliUpdate::vanishedReaderDoesNotStopUpdate()
{
    const QString state = statePath(QStringLiteral("pipe.state"));
    QProcess shell;
    shell.setProcessEnvironment(simEnvironment(QLatin1String(kFastDevice), state));
    // bash -c gets the updater as $0. head reads one line and exits, which closes the pipe, and
    // PIPESTATUS[0] is the updater's own exit status, echoed to the shell's stdout.
    shell.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-c"), QStringLiteral("\"$0\" | head -n 1 >/dev/null; echo \"${PIPESTATUS[0]}\""),
                 QStringLiteral(KX40T_UPDATE_EXE)});
    QVERIFY(shell.waitForStarted());
    QVERIFY(shell.waitForFinished(kRunTimeoutMs));
    // "0" means the updater finished normally after losing its reader.
    QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("0"));

    // A follow-up --check on the same state gives exit 0, which confirms the update was written
    // completely.
    const ProgramRun check = run({QStringLiteral("--check")}, simEnvironment(QLatin1String(kFastDevice), state));
    QCOMPARE(check.exitCode, 0);
}

// The same signal twice within a few seconds is a deliberate stop: nothing more is sent, the
// user is told the interface needs the update run again, and the next run completes it.
void TestCliUpdate::secondInterruptStopsTheUpdate()
{
    const QString state = statePath(QStringLiteral("stopped.state"));
    QProcess p;
    // Slow data blocks keep the update busy long enough to be stopped in the middle.
    p.setProcessEnvironment(simEnvironment(QLatin1String(kFastDevice) + QStringLiteral(",delay=data:20"), state));
    p.start(QStringLiteral(KX40T_UPDATE_EXE), QStringList{});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Waits for "sector 1/" so the signals come while data blocks are being sent.
    while (!out.contains("sector 1/") && p.state() == QProcess::Running && clock.elapsed() < kRunTimeoutMs) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains("sector 1/"), out.constData());
    QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
    // 200 ms between the two SIGINTs keeps them within the few seconds that make the second one a
    // stop.
    QTest::qWait(200);
    QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
    // 30000 ms is shorter than kRunTimeoutMs because a stopped run should end quickly.
    QVERIFY(p.waitForFinished(30000));
    out += p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // 128 + 2 = 130 for SIGINT.
    QCOMPARE(p.exitCode(), 128 + SIGINT);
    // One message(14): the first SIGINT is refused with it, and the second ends the run.
    QCOMPARE(err.count(message(14)), 1);
    QVERIFY2(err.contains("run the updater again to finish the update"), err.constData());
    QVERIFY2(!out.contains("Completed!"), out.constData());

    // The half-written area shows as such, and this run completes the update.
    const ProgramRun again = run({}, simEnvironment(QLatin1String(kFastDevice), state));
    QCOMPARE(again.exitCode, 0);
    // The next run on this state must print "(none)" and the unfinished-update notice on stderr,
    // then still reach "Completed!".
    QVERIFY2(again.out.contains("(none)"), again.out.constData());
    QVERIFY2(again.err.contains("An earlier update did not finish; this run will complete it."), again.err.constData());
    QVERIFY2(again.out.contains("Completed!"), again.out.constData());
    const ProgramRun check = run({QStringLiteral("--check")}, simEnvironment(QLatin1String(kFastDevice), state));
    QCOMPARE(check.exitCode, 0);
}

void TestCliUpdate::hostileDeviceTextShownEscaped_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sim");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out"); // expected in standard output

    const QString fresh = QLatin1String(kFastDevice);
    QTest::newRow("escape sequences in a version")
        << QStringList{"--check"} << fresh + QStringLiteral(",version=\x1b[2J\x1b[H") << 10
        << QByteArray("BOOT  \\x1b[2J\\x1b[H  V2.00 to be updated.");
    // The areas setting lists the names separated by colons; the third name carries the control
    // bytes.
    QTest::newRow("escape sequence in an area name")
        << QStringList{"--check"} << fresh + QStringLiteral(",areas=BOOT:MAIN:\x1b]0;x\a") << 10
        << QByteArray("\\x1b]0;x\\x07  V1.00");
    QTest::newRow("with the trace")
        << QStringList{"--check", "--trace"} << fresh + QStringLiteral(",version=\x1b[1A\x1b[2K") << 10
        << QByteArray("\\x1b[1A\\x1b[2K");
    QTest::newRow("as JSON") << QStringList{"--check", "--json"} << fresh + QStringLiteral(",version=\x1b[2J") << 10
                             << QByteArray("\"device\":\"\\u001b[2J\"");
    // 8-bit text is no version at all: the reply is refused and the read fails.
    QTest::newRow("8-bit text refused") << QStringList{"--check"} << fresh + QStringLiteral(",text8") << 1
                                        << QByteArray();
}

// A device that reports escape sequences or 8-bit text reaches neither output with them.
void TestCliUpdate::hostileDeviceTextShownEscaped()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sim);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);

    const ProgramRun r = run(args, simEnvironment(sim));
    QCOMPARE(r.exitStatus, QProcess::NormalExit);
    if (r.exitCode != exitCode)
        qWarning("stdout:\n%s\nstderr:\n%s", r.out.constData(), r.err.constData());
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.out.contains(out), r.out.constData());
    // Every row expecting exit 1 must also report message(4) on stderr.
    if (exitCode == 1)
        QVERIFY2(r.err.contains(message(4)), r.err.constData());
    // Rows run with --trace must show the trace, so the escaping also covers the trace's text on
    // stderr.
    if (args.contains(QLatin1String("--trace")))
        QVERIFY2(r.err.contains("*** process"), "the trace is shown");
    // The control-byte and 7-bit checks from tests/ControlBytes.h run on both streams in every
    // row, the refused 8-bit row included.
    VERIFY_NO_CONTROL(r.out);
    VERIFY_NO_CONTROL(r.err);
    VERIFY_SEVEN_BIT(r.out);
    VERIFY_SEVEN_BIT(r.err);
}

// Runs the tests without a GUI application object. The .moc include supplies the meta-object code
// for the slots, because the class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCliUpdate)
#include "tst_cli_update.moc"
