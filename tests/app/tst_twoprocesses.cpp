// Two real processes of the updater: the second start of the same executable hands over to
// the first and ends at once with 0; a copy stored elsewhere runs beside it.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper bound of 30 s on each start, each finish and each polled condition below; the other waits
// are shorter and deliberate.
constexpr int kWait = 30000;

// Every process in these tests gets this environment: the simulated driver with the "reentry=100"
// setting, Qt's offscreen platform so no display is needed, and XDG_RUNTIME_DIR set to the test's
// temporary directory. Processes given the same directory therefore find each other's lock and
// socket, and the user's own runtime directory is left alone.
QProcessEnvironment updaterEnvironment(const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX40T_DRIVER"), QStringLiteral("sim"));
    env.insert(QStringLiteral("KX40T_SIM"), QStringLiteral("reentry=100"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return env;
}

// The first copy has set up its lock and its activation socket.
int socketsIn(const QString& dir)
{
    // QDir::System is required because a socket is not a regular file, so QDir::Files alone would
    // not list it.
    return QDir(dir).entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files).size();
}

// Kills and then waits, so that a QProcess never goes out of scope while its child still runs. A
// process that has already ended is left as it is.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(kWait);
}

} // namespace

class TestTwoProcesses : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondStartEndsAtOnceWithZero();
    void copyInOtherFolderRunsBeside();

private:
    // A single runtime directory for the whole test object, shared by both test functions.
    QTemporaryDir runtime;
    // Path of the updater executable under test, taken from the KX40T_UPDATER_PATH macro.
    QString program = QStringLiteral(KX40T_UPDATER_PATH);
};

void TestTwoProcesses::initTestCase()
{
    QVERIFY(runtime.isValid());
    QVERIFY(QFile::exists(program));
}

void TestTwoProcesses::secondStartEndsAtOnceWithZero()
{
    QProcess first;
    first.setProcessEnvironment(updaterEnvironment(runtime.path()));
    // Only the first copy's error output is discarded; the second starts keep theirs.
    first.setStandardErrorFile(QProcess::nullDevice());
    first.start(program, {});
    QVERIFY(first.waitForStarted(kWait));
    // The second start must wait until the first has its socket. If it started earlier, it could
    // find no running copy and act as a first copy itself.
    QTRY_COMPARE_WITH_TIMEOUT(socketsIn(runtime.path()), 1, kWait);

    // Each pass starts a second copy, once with no arguments and once with "-r". Both must end
    // normally with code 0 while the first keeps running.
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("-r")}}) {
        QProcess second;
        second.setProcessEnvironment(updaterEnvironment(runtime.path()));
        second.start(program, arguments);
        QVERIFY(second.waitForFinished(kWait));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
    }

    // A copy that died without cleaning up leaves a stale lock; the next start takes over.
    stop(first);
    QProcess next;
    next.setProcessEnvironment(updaterEnvironment(runtime.path()));
    next.start(program, {});
    QVERIFY(next.waitForStarted(kWait));
    // waitForFinished returns false if the process is still running after 1.5 s. That shows the
    // new start did not hand over to the killed copy but stayed up.
    QVERIFY(!next.waitForFinished(1500));
    QCOMPARE(next.state(), QProcess::Running);
    stop(next);
}

void TestTwoProcesses::copyInOtherFolderRunsBeside()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The copy keeps the same file name in a different directory, so the two runs differ only in
    // where the executable is stored.
    const QString copy = folder.filePath(QStringLiteral("kx40t-updater"));
    QVERIFY(QFile::copy(program, copy));

    QProcess first;
    first.setProcessEnvironment(updaterEnvironment(runtime.path()));
    first.start(program, {});
    QVERIFY(first.waitForStarted(kWait));
    QTRY_COMPARE_WITH_TIMEOUT(socketsIn(runtime.path()), 1, kWait);

    QProcess other;
    other.setProcessEnvironment(updaterEnvironment(runtime.path()));
    other.start(copy, {});
    QVERIFY(other.waitForStarted(kWait));
    // A second socket in the shared runtime directory shows that the copy set up its own lock and
    // socket instead of handing over to the first.
    QTRY_COMPARE_WITH_TIMEOUT(socketsIn(runtime.path()), 2, kWait);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(other.state(), QProcess::Running);
    stop(other);
    stop(first);
}

QTEST_GUILESS_MAIN(TestTwoProcesses)
#include "tst_twoprocesses.moc"
