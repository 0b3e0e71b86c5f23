// Single-instance guard: the instance name, the -r option, the lock and the activation of the
// running copy's window.

#include "app/AppOptions.h"
#include "app/InstanceActivation.h"
#include "app/InstanceGuard.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <unistd.h>

class TestInstanceGuard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void instanceName_data();
    void instanceName();
    void samePathInOtherCaseGivesSameKey();
    void otherFolderGivesOtherKey();

    void autoStartOption_data();
    void autoStartOption();

    void secondGuardOfSameNameSeesFirstCopy();
    void oldLockOfLiveCopyStillHolds();
    void guardsOfDifferentNamesRunSideBySide();
    void lockIsFreeAgainAfterFirstCopyEnds();
    void unwritableDirectoryRunsWithoutGuard();

    void activationRestoresMinimisedWindow();
    void activationRaisesOtherWindow();
    void unknownRequestIsIgnored();
    void activationWithoutRunningCopyFails();

private:
    QTemporaryDir runtimeDir;
};

void TestInstanceGuard::initTestCase()
{
    QVERIFY(runtimeDir.isValid());
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
    QCOMPARE(instanceRuntimeDir(), runtimeDir.path());
}

void TestInstanceGuard::instanceName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");

    QTest::newRow("windows path") << QStringLiteral("C:\\Tools\\Updater.exe")
                                  << QStringLiteral("c:toolsupdater.exe");
    QTest::newRow("spaces and dots stay") << QStringLiteral("D:\\My Tools\\v1.0\\KX40T Updater.EXE")
                                          << QStringLiteral("d:my toolsv1.0kx40t updater.exe");
    QTest::newRow("posix path") << QStringLiteral("/opt/KX40T/bin/kx40t-updater")
                                << QStringLiteral("/opt/kx40t/bin/kx40t-updater");
    QTest::newRow("unicode lower case") << QStringLiteral("/home/J\u00DCRGEN/\u00C9t\u00E9/Updater")
                                        << QStringLiteral("/home/j\u00FCrgen/\u00E9t\u00E9/updater");
    QTest::newRow("only backslashes") << QStringLiteral("\\\\\\") << QString();
    QTest::newRow("empty") << QString() << QString();

    // The designed buffer holds 254 characters and the terminator; longer paths are cut first,
    // so backslashes past the cut do not shift the name.
    const QString longPath = QStringLiteral("C:\\") + QString(260, QLatin1Char('A'));
    QTest::newRow("long path cut") << longPath
                                   << (QStringLiteral("c:") + QString(251, QLatin1Char('a')));
    const QString longSlashes = QString(254, QLatin1Char('X')) + QStringLiteral("\\YZ");
    QTest::newRow("cut before removal") << longSlashes << QString(254, QLatin1Char('x'));
}

void TestInstanceGuard::instanceName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(instanceNameFromPath(path), name);
}

void TestInstanceGuard::samePathInOtherCaseGivesSameKey()
{
    const QString a = instanceNameFromPath(QStringLiteral("C:\\Tools\\Updater.exe"));
    const QString b = instanceNameFromPath(QStringLiteral("c:\\TOOLS\\updater.EXE"));
    QCOMPARE(instanceKey(a), instanceKey(b));
    QCOMPARE(InstanceGuard(a).lockFilePath(), InstanceGuard(b).lockFilePath());
}

void TestInstanceGuard::otherFolderGivesOtherKey()
{
    const QString a = instanceNameFromPath(QStringLiteral("/opt/a/kx40t-updater"));
    const QString b = instanceNameFromPath(QStringLiteral("/opt/b/kx40t-updater"));
    QVERIFY(instanceKey(a) != instanceKey(b));
    // The key must be usable as a file name whatever the path holds.
    const QString key = instanceKey(instanceNameFromPath(QStringLiteral("/x/../y z/\u00C4:*?")));
    QVERIFY(!key.contains(QLatin1Char('/')));
    QVERIFY(!key.contains(QLatin1Char(' ')));
}

void TestInstanceGuard::autoStartOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("autoStart");

    const QString program = QStringLiteral("/usr/bin/kx40t-updater");
    QTest::newRow("none") << QStringList{program} << false;
    QTest::newRow("-r") << QStringList{program, QStringLiteral("-r")} << true;
    QTest::newRow("-R") << QStringList{program, QStringLiteral("-R")} << true;
    QTest::newRow("after others") << QStringList{program, QStringLiteral("x"), QStringLiteral("-r")} << true;
    QTest::newRow("longer") << QStringList{program, QStringLiteral("-run")} << false;
    QTest::newRow("with value") << QStringList{program, QStringLiteral("-r=1")} << false;
    QTest::newRow("slash form") << QStringList{program, QStringLiteral("/r")} << false;
    QTest::newRow("double dash") << QStringList{program, QStringLiteral("--r")} << false;
    QTest::newRow("blank around") << QStringList{program, QStringLiteral(" -r")} << false;
    // The scan starts at the program path itself.
    QTest::newRow("program named -r") << QStringList{QStringLiteral("-r")} << true;
    QTest::newRow("empty list") << QStringList{} << false;
}

void TestInstanceGuard::autoStartOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, autoStart);
    QCOMPARE(hasAutoStartOption(arguments), autoStart);
}

void TestInstanceGuard::secondGuardOfSameNameSeesFirstCopy()
{
    const QString name = instanceNameFromPath(QStringLiteral("/opt/Same/kx40t-updater"));
    InstanceGuard first(name);
    QCOMPARE(first.acquire(), InstanceGuard::Result::FirstCopy);
    QVERIFY(QFile::exists(first.lockFilePath()));

    InstanceGuard second(instanceNameFromPath(QStringLiteral("/OPT/same/KX40T-UPDATER")));
    QCOMPARE(second.acquire(), InstanceGuard::Result::AlreadyRunning);
    QCOMPARE(second.activationServerPath(), first.activationServerPath());
}

void TestInstanceGuard::oldLockOfLiveCopyStillHolds()
{
    // A copy left open for hours must keep its mark; only a dead owner frees it.
    const QString name = instanceNameFromPath(QStringLiteral("/opt/old/kx40t-updater"));
    InstanceGuard first(name);
    QCOMPARE(first.acquire(), InstanceGuard::Result::FirstCopy);
    QFile lock(first.lockFilePath());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                             QFileDevice::FileModificationTime));
    lock.close();

    InstanceGuard second(name);
    QCOMPARE(second.acquire(), InstanceGuard::Result::AlreadyRunning);
    QVERIFY(QFile::exists(first.lockFilePath()));
}

void TestInstanceGuard::guardsOfDifferentNamesRunSideBySide()
{
    InstanceGuard a(instanceNameFromPath(QStringLiteral("/opt/one/kx40t-updater")));
    InstanceGuard b(instanceNameFromPath(QStringLiteral("/opt/two/kx40t-updater")));
    QCOMPARE(a.acquire(), InstanceGuard::Result::FirstCopy);
    QCOMPARE(b.acquire(), InstanceGuard::Result::FirstCopy);
}

void TestInstanceGuard::lockIsFreeAgainAfterFirstCopyEnds()
{
    const QString name = instanceNameFromPath(QStringLiteral("/opt/again/kx40t-updater"));
    {
        InstanceGuard first(name);
        QCOMPARE(first.acquire(), InstanceGuard::Result::FirstCopy);
    }
    InstanceGuard next(name);
    QCOMPARE(next.acquire(), InstanceGuard::Result::FirstCopy);
}

void TestInstanceGuard::unwritableDirectoryRunsWithoutGuard()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    if (QFileInfo(dir.filePath(QStringLiteral("probe"))).isWritable() || ::geteuid() == 0)
        QSKIP("permissions are not enforced for this user");
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    InstanceGuard guard(instanceNameFromPath(QStringLiteral("/opt/ro/kx40t-updater")));
    const InstanceGuard::Result result = guard.acquire();
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(result, InstanceGuard::Result::Unavailable);
}

void TestInstanceGuard::activationRestoresMinimisedWindow()
{
    InstanceGuard guard(instanceNameFromPath(QStringLiteral("/opt/min/kx40t-updater")));
    QCOMPARE(guard.acquire(), InstanceGuard::Result::FirstCopy);
    QWidget window;
    window.showMinimized();
    QVERIFY(window.isMinimized());

    ActivationServer server;
    server.setWindow(&window);
    QVERIFY(server.listen(guard.activationServerPath()));
    QSignalSpy requested(&server, &ActivationServer::activationRequested);

    QVERIFY(requestActivation(guard.activationServerPath()));
    QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 10000);
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
}

void TestInstanceGuard::activationRaisesOtherWindow()
{
    InstanceGuard guard(instanceNameFromPath(QStringLiteral("/opt/raise/kx40t-updater")));
    QCOMPARE(guard.acquire(), InstanceGuard::Result::FirstCopy);
    QWidget window;
    QWidget other;
    window.show();
    other.show();
    other.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &other, 10000);

    ActivationServer server;
    server.setWindow(&window);
    QVERIFY(server.listen(guard.activationServerPath()));
    QVERIFY(requestActivation(guard.activationServerPath()));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, 10000);
    QVERIFY(!window.isMinimized());
}

void TestInstanceGuard::unknownRequestIsIgnored()
{
    InstanceGuard guard(instanceNameFromPath(QStringLiteral("/opt/noise/kx40t-updater")));
    QCOMPARE(guard.acquire(), InstanceGuard::Result::FirstCopy);
    QWidget window;
    window.showMinimized();
    ActivationServer server;
    server.setWindow(&window);
    QVERIFY(server.listen(guard.activationServerPath()));
    QSignalSpy requested(&server, &ActivationServer::activationRequested);

    QLocalSocket noise;
    noise.connectToServer(guard.activationServerPath());
    QVERIFY(noise.waitForConnected(5000));
    noise.write(QByteArray(4096, '\xff'));
    QVERIFY(noise.waitForBytesWritten(5000));
    // The server hangs up on a request it does not know.
    QTRY_COMPARE_WITH_TIMEOUT(noise.state(), QLocalSocket::UnconnectedState, 10000);
    QCOMPARE(requested.count(), 0);
    QVERIFY(window.isMinimized());

    // A proper request still works afterwards.
    QVERIFY(requestActivation(guard.activationServerPath()));
    QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 10000);
}

void TestInstanceGuard::activationWithoutRunningCopyFails()
{
    InstanceGuard guard(instanceNameFromPath(QStringLiteral("/opt/nobody/kx40t-updater")));
    QVERIFY(!requestActivation(guard.activationServerPath(), 200));
}

QTEST_MAIN(TestInstanceGuard)
#include "tst_instanceguard.moc"
