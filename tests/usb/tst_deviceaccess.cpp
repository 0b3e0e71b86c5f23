// What the updater finds out about a KX40T the user may not open (is the udev rule installed,
// does this program run at the computer's seat), and the advice both front ends give for it.
// logind is played by python-dbusmock on a private bus.

#include "drivers/DeviceAccess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusArgument>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Timeout in milliseconds (20 s) used for every process start and finish, every blocking bus call
// and every polled wait in this test.
constexpr int kWait = 20000;
// Name under which installedRule writes each rule file; the expected result is built as the chosen
// folder plus this name.
const QString kRule = QStringLiteral("70-kx40t-updater.rules");
// Well-known bus name that the mock logind claims. startLogind and stopLogind poll for it, and
// mockCall sends to it.
const QString kLogind = QStringLiteral("org.freedesktop.login1");
// Control interface that python-dbusmock puts on its objects; AddSession, UpdateProperties and
// AddMethod are called through it.
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

} // namespace

// initTestCase brings up one private bus for the whole run. Each seat row starts and stops its own
// mock logind on that bus. installedRule and advice need no bus: they call the library with
// temporary folders or a hand-built situation.
class TestDeviceAccess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void installedRule_data();
    void installedRule();
    void advice_data();
    void advice();
    void seat_data();
    void seat();

private:
    // Returns false with the reason in error if the process does not start or never takes the
    // logind name. It needs python and the redirected bus address from initTestCase; seat() skips
    // before calling it when busProblem is set.
    bool startLogind(QString* error);
    void stopLogind();
    QDBusMessage mockCall(const QString& path, const QString& method, const QVariantList& args);

    // Holds the bus socket, so it must outlive the daemon; it lives for the whole run.
    QTemporaryDir dir;
    QProcess bus;
    QProcess logind;
    QString python;
    // Non-empty when the private bus cannot be built. Only seat() skips on it; the other tests run
    // anyway.
    QString busProblem;
};

void TestDeviceAccess::initTestCase()
{
    QVERIFY(dir.isValid());
    // A private bus stands in for the system bus before anything in this process uses it.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // Only /usr/bin is searched, so a python3 found elsewhere on PATH counts as missing.
    python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    // Missing tools do not fail the run: the reason is recorded and the bus is never redirected.
    if (daemon.isEmpty() || python.isEmpty()) {
        busProblem = QStringLiteral("dbus-daemon or /usr/bin/python3 missing");
        return;
    }
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
    // A non-zero exit from the import means the module is absent; a timeout is treated the same
    // way.
    if (!probe.waitForFinished(kWait) || probe.exitCode() != 0) {
        busProblem = QStringLiteral("python3-dbusmock missing");
        return;
    }
    // --nofork keeps the daemon as this QProcess so cleanupTestCase can kill it. --print-address=1
    // writes the address to stdout, where it is read below.
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                       QStringLiteral("--address=unix:path=") + dir.filePath(QStringLiteral("bus"))});
    QVERIFY(bus.waitForStarted(kWait));
    // The address line appears only once the daemon listens, so connecting right after it
    // succeeds.
    QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), kWait);
    const QByteArray address = bus.readLine().trimmed();
    // From here on the code under test, which talks to the system bus, reaches this private daemon
    // instead.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    QVERIFY(QDBusConnection::systemBus().isConnected());
}

void TestDeviceAccess::cleanupTestCase()
{
    // logind is stopped while the bus still runs, so that its name release can still be seen.
    stopLogind();
    // When tools were missing the bus never started, and this check skips the kill.
    if (bus.state() != QProcess::NotRunning) {
        bus.kill();
        bus.waitForFinished(kWait);
    }
}

void TestDeviceAccess::cleanup()
{
    // Runs after every row. A row's sessions and its replaced GetSessionByPID therefore never
    // reach the next row. Rows without logind return at once.
    stopLogind();
}

bool TestDeviceAccess::startLogind(QString* error)
{
    // stderr from the python process, such as tracebacks, appears in the test output.
    logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --system makes dbusmock use DBUS_SYSTEM_BUS_ADDRESS, which is the private daemon.
    logind.start(python, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                          QStringLiteral("--template"), QStringLiteral("logind")});
    if (!logind.waitForStarted(kWait)) {
        *error = QStringLiteral("dbusmock did not start");
        return false;
    }
    QDBusConnectionInterface* names = QDBusConnection::systemBus().interface();
    // A started process has not yet claimed its name. Calls sent before that would fail, so the
    // name itself is polled; a failed query counts as not registered.
    if (!QTest::qWaitFor([&] { return names->isServiceRegistered(kLogind).value(); }, kWait)) {
        *error = QStringLiteral("the mock logind did not appear on the bus");
        return false;
    }
    return true;
}

void TestDeviceAccess::stopLogind()
{
    if (logind.state() == QProcess::NotRunning)
        return;
    // SIGTERM first; kill only if the process has not exited within kWait.
    logind.terminate();
    if (!logind.waitForFinished(kWait)) {
        logind.kill();
        logind.waitForFinished(kWait);
    }
    // Without this wait the next row's startLogind could still see the old instance's name and
    // send calls to a process that is going away.
    QDBusConnectionInterface* names = QDBusConnection::systemBus().interface();
    if (!QTest::qWaitFor([&] { return !names->isServiceRegistered(kLogind).value(); }, kWait))
        qWarning("the mock logind stayed on the bus");
}

// Blocks for up to kWait. The result is either the reply or an error message, so callers check
// type() against ReplyMessage and print errorMessage().
QDBusMessage TestDeviceAccess::mockCall(const QString& path, const QString& method, const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, path, kMock, method);
    call.setArguments(args);
    return QDBusConnection::systemBus().call(call, QDBus::Block, kWait);
}

// Example: {"usr:rule", "etc:->/dev/null"} puts a real rule in usr and a symlink to /dev/null in
// etc. The expected result is empty, because the etc entry masks the package's rule.
void TestDeviceAccess::installedRule_data()
{
    QTest::addColumn<QStringList>("files");   // "<folder>:<content>", "<folder>:->/dev/null"
    QTest::addColumn<QString>("expected");    // folder of the rule udev uses; empty: none

    QTest::newRow("none anywhere") << QStringList() << QString();
    QTest::newRow("from the package") << QStringList{QStringLiteral("usr:rule")} << QStringLiteral("usr");
    QTest::newRow("copied by hand") << QStringList{QStringLiteral("etc:rule")} << QStringLiteral("etc");
    QTest::newRow("local copy hides the package's") << QStringList{QStringLiteral("usr:rule"), QStringLiteral("etc:rule")}
                                                    << QStringLiteral("etc");
    QTest::newRow("masked with /dev/null") << QStringList{QStringLiteral("usr:rule"), QStringLiteral("etc:->/dev/null")}
                                           << QString();
    QTest::newRow("masked with an empty file") << QStringList{QStringLiteral("usr:rule"), QStringLiteral("etc:")}
                                               << QString();
}

void TestDeviceAccess::installedRule()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QStringList folders;
    // The folders go to installedUdevRule in this order. No row writes to run, but the folder
    // still exists.
    for (const char* name : {"etc", "run", "usr"}) {
        folders << root.filePath(QLatin1String(name));
        QVERIFY(QDir().mkpath(folders.last()));
    }
    for (const QString& folderAndContent : files) {
        // "etc:->/dev/null" splits into the folder "etc" and the content "->/dev/null". "etc:"
        // splits into "etc" and empty content.
        const QString path = root.filePath(folderAndContent.section(QLatin1Char(':'), 0, 0)) + QLatin1Char('/') + kRule;
        const QString content = folderAndContent.section(QLatin1Char(':'), 1);
        if (content.startsWith(QLatin1String("->"))) {
            // Creates a symlink at the rule path that points to the text after "->".
            QVERIFY(QFile::link(content.mid(2), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Empty content still leaves an empty file, since opening it for writing creates it.
            file.write(content.toUtf8());
        }
    }
    const QString found = installedUdevRule(folders);
    if (expected.isEmpty())
        QCOMPARE(found, QString());
    else
        QCOMPARE(found, root.filePath(expected) + QLatin1Char('/') + kRule);
}

void TestDeviceAccess::advice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("seat");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<QStringList>("neverSays");

    // Kinds and seats are stored as int because the columns are int; advice() casts them back.
    const int noPermission = DeviceProblem::NoPermission;
    // Only a string passed into the situation; the rows check that the message quotes it.
    const QString installed = QStringLiteral("/usr/lib/udev/rules.d/70-kx40t-updater.rules");
    const QString cause = QStringLiteral("The KX40T is connected, but this user may not use it.\n");
    const QString desktop = QStringLiteral("Run the updater from the computer's own desktop session, or as root");
    const QString install = QStringLiteral("Install the udev rule 70-kx40t-updater.rules");
    const QString replug = QStringLiteral("KX40T in again");

    QTest::newRow("rule missing") << noPermission << QString() << int(SeatState::AtSeat)
                                  << QStringList{cause, install, QStringLiteral("udevadm control --reload-rules"), replug}
                                  << QStringList{desktop};
    // Whatever the seat: without the rule nobody but root gets in.
    QTest::newRow("rule missing, remote") << noPermission << QString() << int(SeatState::Elsewhere)
                                          << QStringList{cause, install} << QStringList{desktop};
    // Remote session with the rule present: the text points to the desktop or root, and advises
    // neither installing nor replugging.
    QTest::newRow("rule there, remote login") << noPermission << installed << int(SeatState::Elsewhere)
                                              << QStringList{cause, installed, desktop, QStringLiteral("remote")}
                                              << QStringList{install, replug};
    QTest::newRow("rule there, at the seat") << noPermission << installed << int(SeatState::AtSeat)
                                             << QStringList{cause, installed, QStringLiteral("not yet taken effect"), replug}
                                             << QStringList{install, desktop};
    // Unknown seat with the rule present: both the desktop advice and the replug advice must
    // appear.
    QTest::newRow("rule there, seat unknown") << noPermission << installed << int(SeatState::Unknown)
                                              << QStringList{cause, installed, desktop, replug} << QStringList{install};
    QTest::newRow("held by another program") << int(DeviceProblem::InUse) << QString() << int(SeatState::Unknown)
                                             << QStringList{QStringLiteral("The KX40T is connected, but another program is using it.\n"),
                                                            QStringLiteral("Close the other program")}
                                             << QStringList{install, desktop};
    // No problem and an unselected device must both produce empty text.
    QTest::newRow("not connected") << int(DeviceProblem::None) << QString() << int(SeatState::Unknown) << QStringList()
                                   << QStringList();
    QTest::newRow("not the chosen one") << int(DeviceProblem::NotSelected) << QString() << int(SeatState::Unknown)
                                        << QStringList() << QStringList();
}

void TestDeviceAccess::advice()
{
    QFETCH(int, kind);
    QFETCH(QString, rule);
    QFETCH(int, seat);
    QFETCH(QStringList, says);
    QFETCH(QStringList, neverSays);
    // Built by hand, so this test needs neither the bus nor the filesystem.
    AccessSituation situation;
    situation.installedRule = rule;
    situation.seat = SeatState(seat);
    const QString text = deviceProblemMessage(DeviceProblem::Kind(kind), situation);
    // Empty says means the text must be empty. Otherwise the text must start with the first piece,
    // which puts the cause sentence first.
    if (says.isEmpty())
        QCOMPARE(text, QString());
    if (!says.isEmpty())
        QVERIFY2(text.startsWith(says.first()), qPrintable(text));
    for (const QString& piece : says)
        QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" not in:\n") + text));
    for (const QString& piece : neverSays)
        QVERIFY2(!text.contains(piece), qPrintable(piece + QStringLiteral(" in:\n") + text));
}

// Example: session "c2" with remote true is added as an active session, then marked remote, so
// Elsewhere is expected.
void TestDeviceAccess::seat_data()
{
    QTest::addColumn<QString>("session");  // "none": logind knows no session of this process; "": no logind
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("expected");

    // No logind runs, so nothing owns the logind name and the seat cannot be known.
    QTest::newRow("no logind") << QString() << false << true << int(SeatState::Unknown);
    // logind answers GetSessionByPID with a NoSessionForPID error; that is read as not sitting at
    // the seat.
    QTest::newRow("no session") << QStringLiteral("none") << false << true << int(SeatState::Elsewhere);
    QTest::newRow("desktop at the seat") << QStringLiteral("c1") << false << true
                                         << int(SeatState::AtSeat);
    QTest::newRow("remote login") << QStringLiteral("c2") << true << true
                                  << int(SeatState::Elsewhere);
    QTest::newRow("switched-away desktop") << QStringLiteral("c3") << false << false
                                           << int(SeatState::Elsewhere);
}

void TestDeviceAccess::seat()
{
    if (!busProblem.isEmpty())
        QSKIP(qPrintable(busProblem));
    QFETCH(QString, session);
    QFETCH(bool, remote);
    QFETCH(bool, active);
    QFETCH(int, expected);

    if (!session.isEmpty()) {
        QString error;
        QVERIFY2(startLogind(&error), qPrintable(error));
        const QString manager = QStringLiteral("/org/freedesktop/login1");
        QString code;
        if (session == QLatin1String("none")) {
            // Python body that dbusmock runs for the replaced method; raising here makes the
            // caller receive a D-Bus error with this name.
            code = QStringLiteral("raise dbus.exceptions.DBusException('no session', "
                                  "name='org.freedesktop.login1.NoSessionForPID')");
        } else {
            // 1000u is unsigned, so it goes out as a D-Bus uint32. The reply's first argument is
            // the new session's object path.
            const QDBusMessage added = mockCall(manager, QStringLiteral("AddSession"),
                                                {session, QStringLiteral("seat0"), 1000u, QStringLiteral("user"), active});
            QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));
            const QString path = added.arguments().value(0).toString();
            // The template makes every session local.
            const QVariantMap properties{{QStringLiteral("Remote"), remote}};
            // The map goes out as a{sv} and overrides the template's Remote value on that session.
            const QDBusMessage updated = mockCall(path, QStringLiteral("UpdateProperties"),
                                                  {QStringLiteral("org.freedesktop.login1.Session"), properties});
            QVERIFY2(updated.type() == QDBusMessage::ReplyMessage, qPrintable(updated.errorMessage()));
            // In an AddMethod body the value assigned to ret becomes the reply; out signature "o"
            // sends it as an object path.
            code = QStringLiteral("ret = '%1'").arg(path);
        }
        // Replaces GetSessionByPID. Its pid argument (signature "u") is ignored, so any caller
        // gets this row's session or error.
        const QDBusMessage method =
            mockCall(manager, QStringLiteral("AddMethod"),
                     {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"),
                      QStringLiteral("u"), QStringLiteral("o"), code});
        QVERIFY2(method.type() == QDBusMessage::ReplyMessage, qPrintable(method.errorMessage()));
    }
    // seatStateFromLogind asks the system bus, which here is the private daemon with this row's
    // mock.
    QCOMPARE(int(seatStateFromLogind()), expected);
}

QTEST_GUILESS_MAIN(TestDeviceAccess)
#include "tst_deviceaccess.moc"
