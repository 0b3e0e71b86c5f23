// kx40t-update against a virtual KX40T whose settings, state file, lock or capture it cannot
// use (links and FIFOs planted in their place among them): each is
// refused at start with a clear message and exit code 2, without blocking; a state that cannot
// be kept during the run (a full disk) is reported at its end.

#include "drivers/sim/SimDeviceState.h"

#include <QFile>
#include "SimEnvironment.h"
#include "tests/ProgramRun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KX40T_UPDATE_EXE
#error "KX40T_UPDATE_EXE must name the built kx40t-update"
#endif

namespace {

constexpr int kRunTimeoutMs = 180000;

QByteArray stateDocument(const QByteArray& areaName, const QByteArray& version)
{
    return "{\"format\":\"kx40t-virtual-device-state\",\"formatVersion\":1,\"mode\":\"normal\",\"areas\":[{\"name\":\""
        + areaName + "\",\"version\":\"" + version + "\"}],\"flash\":[]}";
}

} // namespace

class TestCliSimState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedAtStart_data();
    void refusedAtStart();
    void fullDiskIsReportedAtTheEnd();
    void lockOfAnotherUser();

private:
    ProgramRun run(const QString& program, const QStringList& args, const QProcessEnvironment& env) const
    {
        return runProgram(program, args, env, kRunTimeoutMs);
    }

    QTemporaryDir dir;
};

void TestCliSimState::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestCliSimState::refusedAtStart_data()
{
    QTest::addColumn<QString>("sim");       // KX40T_SIM
    // What the state file is: "", "fifo", "read-only", "in use", "large", "link" or a document;
    // or what is planted for the lock or the capture: "lock link", "capture fifo"...
    QTest::addColumn<QString>("state");
    QTest::addColumn<QByteArray>("err");    // expected on standard error

    QTest::newRow("area name not ASCII") << QString::fromUtf8("areas=B\u00d6OT:MAIN") << QString() << QByteArray("KX40T_SIM: ");
    QTest::newRow("version not ASCII") << QString::fromUtf8("version=\u00e9") << QString() << QByteArray("KX40T_SIM: ");
    QTest::newRow("model not ASCII") << QString::fromUtf8("model=\u00b0") << QString() << QByteArray("KX40T_SIM: ");
    QTest::newRow("state with a name not ASCII") << QString() << QString::fromUtf8(stateDocument("B\u00d6OT", "V1.00 "))
                                                 << QByteArray("is damaged");
    QTest::newRow("state with a version not ASCII") << QString() << QString::fromUtf8(stateDocument("BOOT", "\u00e9"))
                                                    << QByteArray("is damaged");
    QTest::newRow("state is a fifo") << QString() << "fifo" << QByteArray("not a regular file");
    QTest::newRow("state is read-only") << QString() << "read-only" << QByteArray("read-only");
    QTest::newRow("state in use") << QString() << "in use" << QByteArray("in use");
    QTest::newRow("state too large") << QString() << "large" << QByteArray("a state file can hold");
    // Planted by whoever may write the folder; a link leads to a file with a good state.
    const QByteArray link("it is a symbolic link, not a regular file");
    const QByteArray fifo("it is a FIFO, not a regular file");
    QTest::newRow("state is a link") << QString() << "link" << link;
    QTest::newRow("lock is a link") << QString() << "lock link" << link;
    QTest::newRow("lock is a fifo") << QString() << "lock fifo" << fifo;
    QTest::newRow("capture is a link") << QString() << "capture link" << link;
    QTest::newRow("capture is a fifo") << QString() << "capture fifo" << fifo;
}

void TestCliSimState::refusedAtStart()
{
    QFETCH(QString, sim);
    QFETCH(QString, state);
    QFETCH(QByteArray, err);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("device.json"));
    const QByteArray native = QFile::encodeName(path);
    std::unique_ptr<SimStateFileLock> held;
    const QString target = folder.filePath(QStringLiteral("elsewhere.json"));
    const QString capture = folder.filePath(QStringLiteral("wire.txt"));
    const bool planted = state.endsWith(QLatin1String(" link")) || state.endsWith(QLatin1String(" fifo"))
                         || state == QLatin1String("link");
    if (planted) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(stateDocument("BOOT", "V1.00 "));
        f.close();
        const QString place = state.startsWith(QLatin1String("lock")) ? path + QStringLiteral(".lock")
            : state.startsWith(QLatin1String("capture"))             ? capture
                                                                      : path;
        const QByteArray placeName = QFile::encodeName(place);
        if (state.endsWith(QLatin1String("fifo")))
            QCOMPARE(::mkfifo(placeName.constData(), 0666), 0);
        else
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), placeName.constData()), 0);
    } else if (state == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
    } else if (state == QLatin1String("read-only")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(stateDocument("BOOT", "V1.00 "));
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (state == QLatin1String("in use")) {
        QString error;
        held = SimStateFileLock::acquire(path, &error); // this test process is the other holder
        QVERIFY2(held, qPrintable(error));
    } else if (state == QLatin1String("large")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(kSimMaxStateFileSize + 1)); // sparse: no disk needed
    } else if (!state.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(state.toUtf8());
    }
    const QString checked = planted ? target : path;
    const QByteArray before = QFile::exists(checked) && state != QLatin1String("fifo") && state != QLatin1String("large")
        ? [&] { QFile f(checked); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }()
        : QByteArray();

    const bool capturing = state.startsWith(QLatin1String("capture"));
    const ProgramRun r = run(QStringLiteral(KX40T_UPDATE_EXE), {QStringLiteral("--check")},
                             simEnvironment(QStringLiteral("reentry=50,") + sim,
                                            state.isEmpty() || capturing ? QString() : path,
                                            capturing ? capture : QString()));
    QVERIFY2(r.exitedNormally(), "kx40t-update did not finish");
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(err), r.err.constData());
    QVERIFY2(!r.out.contains("Firmware versions"), r.out.constData());
    if (!before.isEmpty()) {
        QFile f(checked);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before); // left as it was
    }
}

void TestCliSimState::fullDiskIsReportedAtTheEnd()
{
    const QString path = dir.filePath(QStringLiteral("full.json"));
    // Files may grow to 4 KiB: room for the device without flash, none for a written sector.
    const QStringList args{QStringLiteral("-c"), QStringLiteral("ulimit -f 4 && trap '' XFSZ && exec \"$0\""),
                           QStringLiteral(KX40T_UPDATE_EXE)};
    const ProgramRun limited =
        run(QStringLiteral("/bin/bash"), args, simEnvironment(QStringLiteral("reentry=50"), path));
    QVERIFY2(limited.exitedNormally(), limited.err.constData());
    QVERIFY2(limited.exitCode != 0, limited.err.constData());
    QVERIFY2(limited.err.contains("the device state could not be kept"), limited.err.constData());
    QVERIFY2(limited.err.contains(QFile::encodeName(path)), limited.err.constData());

    // The file holds the last state that could be kept, not a truncated one.
    SimDeviceState kept;
    bool exists = false;
    QString error;
    QVERIFY2(loadSimState(path, &kept, &exists, &error), qPrintable(error));
    QVERIFY(exists);

    // With room again the update is done once more and kept this time.
    const ProgramRun again =
        run(QStringLiteral(KX40T_UPDATE_EXE), {}, simEnvironment(QStringLiteral("reentry=50"), path));
    QVERIFY2(again.exitedNormally(), again.err.constData());
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(!again.err.contains("is damaged"), again.err.constData());
    const ProgramRun check = run(QStringLiteral(KX40T_UPDATE_EXE), {QStringLiteral("--check")},
                                 simEnvironment(QStringLiteral("reentry=50"), path));
    QCOMPARE(check.exitCode, 0);
}

// A run as another user finds the lock that root's run left, which it may not open: it is told
// whose lock stands in the way, not that the file cannot be locked.
void TestCliSimState::lockOfAnotherUser()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run the program as another user");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    const QString path = folder.filePath(QStringLiteral("shared.json"));
    QString error;
    std::unique_ptr<SimStateFileLock> held = SimStateFileLock::acquire(path, &error);
    QVERIFY2(held, qPrintable(error));

    const ProgramRun r = run(QStringLiteral("setpriv"),
                             {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"), QStringLiteral(KX40T_UPDATE_EXE), QStringLiteral("--check")},
                             simEnvironment(QStringLiteral("reentry=50"), path));
    QVERIFY2(r.exitedNormally(), r.err.constData());
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("is in use by another user"), r.err.constData());
    QVERIFY2(r.err.contains("belongs to root (uid 0)"), r.err.constData());
}

QTEST_GUILESS_MAIN(TestCliSimState)
#include "tst_cli_simstate.moc"
