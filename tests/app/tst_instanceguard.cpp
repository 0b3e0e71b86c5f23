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

#include <QLockFile>

#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUser = 65534; // nobody

// Sets (or, given an empty value, removes) an environment variable until the object dies.
class ScopedEnv {
public:
    // Records whether the variable was set and its old value, then sets it. An empty value unsets
    // it, so this class cannot set a variable to an empty string. name is kept as a pointer and
    // must outlive the object; string literals do.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Restores the earlier state, including unsetting a variable that was not set before.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The expected per-user fallback folder inside temp, named with the effective user id. For uid
// 1000, it is <temp>/kx40t-updater-1000.
QString ownFolderIn(const QString& temp)
{
    return QDir(temp).filePath(QStringLiteral("kx40t-updater-%1").arg(::geteuid()));
}

} // namespace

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

    void privateFolderWithoutRuntimeDir();
    void runtimeDirOpenToOthersIsNotUsed();
    void lockInSharedTempDirDoesNotBlock();
    void untrustedFolderRunsWithoutGuard_data();
    void untrustedFolderRunsWithoutGuard();
    void requestOfAnotherUserIsRefused();

private:
    // The XDG_RUNTIME_DIR used by every test that does not replace it. Tests that change the
    // variable put this path back.
    QTemporaryDir runtimeDir;
};

// Runs once. With XDG_RUNTIME_DIR pointing at this fresh temporary folder, instanceRuntimeDir must
// return it unchanged.
void TestInstanceGuard::initTestCase()
{
    QVERIFY(runtimeDir.isValid());
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
    QCOMPARE(instanceRuntimeDir(), runtimeDir.path());
}

// The name is the path lowercased, with backslashes dropped and slashes kept.
// "C:\Tools\Updater.exe" becomes "c:toolsupdater.exe".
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
    // "C:\" plus 260 A's is 263 characters, cut to 254, which keeps "C:\" and 251 A's. Dropping
    // the backslash then leaves "c:" and 251 a's. Dropping it first would have kept 252.
    QTest::newRow("long path cut") << longPath
                                   << (QStringLiteral("c:") + QString(251, QLatin1Char('a')));
    const QString longSlashes = QString(254, QLatin1Char('X')) + QStringLiteral("\\YZ");
    // Cutting to 254 leaves only X's, so the result is 254 x's.
    QTest::newRow("cut before removal") << longSlashes << QString(254, QLatin1Char('x'));
}

void TestInstanceGuard::instanceName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(instanceNameFromPath(path), name);
}

// Because names are case-folded, paths differing only in case share a key and a lock file.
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
    // Paths in different folders must give different keys.
    QVERIFY(instanceKey(a) != instanceKey(b));
    // The key must be usable as a file name whatever the path holds.
    const QString key = instanceKey(instanceNameFromPath(QStringLiteral("/x/../y z/\u00C4:*?")));
    QVERIFY(!key.contains(QLatin1Char('/')));
    QVERIFY(!key.contains(QLatin1Char(' ')));
}

// Only an exact "-r" or "-R" element counts. Prefixes, suffixes, values, slash or double-dash
// forms and surrounding blanks do not.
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

// The second name differs only in case, so it is refused as a second copy. It gets the same
// activation path, which lets it reach the first copy.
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

// The lock's modification time is moved back one day. A second guard must still see the copy as
// running and must leave the lock file in place.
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

// The inner block ends first's lifetime, and with it the lock, so the next guard is the first copy
// again.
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

// A runtime folder the user cannot write into gives Unavailable. The test is skipped for root, or
// wherever the permission is not enforced.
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
    // The environment and permissions are restored before QCOMPARE. A failing QCOMPARE returns at
    // once, and later tests would otherwise run against the read-only folder.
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

    // requestActivation succeeds once the request is sent. The server handles it in the event
    // loop, hence the QTRY wait for the signal.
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
    // Another window is made active first, so activation has to take focus back from it.
    other.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &other, 10000);

    ActivationServer server;
    server.setWindow(&window);
    QVERIFY(server.listen(guard.activationServerPath()));
    QVERIFY(requestActivation(guard.activationServerPath()));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, 10000);
    QVERIFY(!window.isMinimized());
}

// 4096 bytes of 0xff form no known request. The server must drop the connection without signalling
// or touching the window, and then still serve a proper request.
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
    // With no server listening at the path, and 200 given as the second argument, the request must
    // fail rather than wait.
    QVERIFY(!requestActivation(guard.activationServerPath(), 200));
}

// With XDG_RUNTIME_DIR unset, the folder falls back to a per-user folder under TMPDIR. It must be
// a real folder, since lstat would show a symlink, owned by the effective user with mode 0700.
// Both the lock and the activation socket must live inside it.
void TestInstanceGuard::privateFolderWithoutRuntimeDir()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", QByteArray());
    ScopedEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
    const QString folder = instanceRuntimeDir();
    QCOMPARE(folder, ownFolderIn(temp.path()));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    QCOMPARE(st.st_uid, ::geteuid());

    InstanceGuard guard(instanceNameFromPath(QStringLiteral("/opt/private/kx40t-updater")));
    QCOMPARE(guard.acquire(), InstanceGuard::Result::FirstCopy);
    QCOMPARE(QFileInfo(guard.lockFilePath()).absolutePath(), folder);
    QCOMPARE(QFileInfo(guard.activationServerPath()).absolutePath(), folder);
}

// A runtime folder others can read and enter is passed over in favour of the private fallback
// under TMPDIR.
void TestInstanceGuard::runtimeDirOpenToOthersIsNotUsed()
{
    QTemporaryDir temp;
    QTemporaryDir runtime;
    QVERIFY(temp.isValid() && runtime.isValid());
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther));
    ScopedEnv xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ScopedEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
    QCOMPARE(instanceRuntimeDir(), ownFolderIn(temp.path()));
}

// A lock of the same key name held at the top of TMPDIR does not count. The guard works in its own
// private subfolder and still gets FirstCopy.
void TestInstanceGuard::lockInSharedTempDirDoesNotBlock()
{
    // Another user's running copy (or anyone's planted file) marks the shared temp dir.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", QByteArray());
    ScopedEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
    const QString name = instanceNameFromPath(QStringLiteral("/usr/bin/kx40t-updater"));
    QLockFile shared(QDir(temp.path()).filePath(instanceKey(name) + QStringLiteral(".lock")));
    QVERIFY(shared.tryLock(0));

    InstanceGuard guard(name);
    QCOMPARE(guard.acquire(), InstanceGuard::Result::FirstCopy);
}

void TestInstanceGuard::untrustedFolderRunsWithoutGuard_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("open to all") << "open";
    QTest::newRow("a link to a folder") << "link";
    QTest::newRow("a file") << "file";
    QTest::newRow("another user's") << "foreign";
}

// The private folder path is taken in advance by a folder open to all, a symlink, a plain file,
// or, as root only, a folder of another user. In each case instanceRuntimeDir returns empty and
// the guard runs without a lock or server.
void TestInstanceGuard::untrustedFolderRunsWithoutGuard()
{
    QFETCH(QString, kind);
    QTemporaryDir temp;
    QTemporaryDir elsewhere;
    QVERIFY(temp.isValid() && elsewhere.isValid());
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", QByteArray());
    ScopedEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
    const QString folder = ownFolderIn(temp.path());
    const QByteArray native = QFile::encodeName(folder);
    if (kind == QLatin1String("open")) {
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(native.constData(), 0777), 0);
    } else if (kind == QLatin1String("link")) {
        QCOMPARE(::symlink(QFile::encodeName(elsewhere.path()).constData(), native.constData()), 0);
    } else if (kind == QLatin1String("file")) {
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(native.constData(), 0700), 0);
        QCOMPARE(::chown(native.constData(), kOtherUser, kOtherUser), 0);
    }
    QCOMPARE(instanceRuntimeDir(), QString());

    // Whatever was planted there, the window still opens: the copy runs without the guard.
    const QString name = instanceNameFromPath(QStringLiteral("/usr/bin/kx40t-updater"));
    std::unique_ptr<QLockFile> planted;
    // Only an open folder or a symlinked one can hold a planted lock. The guard must still answer
    // Unavailable, not AlreadyRunning.
    if (kind == QLatin1String("open") || kind == QLatin1String("link")) {
        planted = std::make_unique<QLockFile>(QDir(folder).filePath(instanceKey(name) + QStringLiteral(".lock")));
        QVERIFY(planted->tryLock(0));
    }
    InstanceGuard guard(name);
    QCOMPARE(guard.acquire(), InstanceGuard::Result::Unavailable);
    QVERIFY(!requestActivation(guard.activationServerPath(), 200));
}

// The socket is left reachable by any user: a 0755 folder and a 0777 socket. A forked child
// running as another user connects and sends a well-formed request, and the server must not act on
// it.
void TestInstanceGuard::requestOfAnotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("only root can speak as another user");
    // A socket another user can reach, as a careless setup would leave it.
    QTemporaryDir open;
    QVERIFY(open.isValid());
    QCOMPARE(::chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
    const QString path = open.filePath(QStringLiteral("activation.sock"));
    QWidget window;
    window.showMinimized();
    ActivationServer server;
    server.setWindow(&window);
    QVERIFY(server.listen(path));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    QSignalSpy requested(&server, &ActivationServer::activationRequested);

    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The strict less-than leaves room for the terminating NUL. address was zero-filled by {}, so
    // copying without the NUL still ends the string.
    QVERIFY(size_t(native.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // The child tells how far it got through a pipe: 'u' as the other user, 's' request sent,
    // 'h' the server hung up.
    int report[2];
    QCOMPARE(::pipe(report), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Plain system calls only: the child of a threaded process.
        ::close(report[0]);
        const auto say = [&](char c) { return ::write(report[1], &c, 1) == 1; };
        // The group is changed before the user, because once the user is no longer root the group
        // could not be changed. Any failure exits with 1 before 'u' is written.
        if (::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0
            || !say('u'))
            ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // sizeof request - 1 leaves the string's NUL out of the write.
        const char request[] = "activate\n";
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::write(fd, request, sizeof request - 1) != ssize_t(sizeof request - 1) || !say('s'))
            ::_exit(1);
        char byte;
        // Reads until the server closes the connection. Only then is 'h' reported.
        while (::read(fd, &byte, 1) > 0) {
        }
        say('h');
        ::_exit(0);
    }
    ::close(report[1]);
    // Made non-blocking so that the QTRY loop keeps running the event loop, which lets the server
    // in this process accept and hang up.
    QCOMPARE(::fcntl(report[0], F_SETFL, O_NONBLOCK), 0);
    QByteArray steps;
    const auto readSteps = [&] {
        char c;
        while (::read(report[0], &c, 1) == 1)
            steps.append(c);
        return steps;
    };
    // Read without blocking: the server must run meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(readSteps(), QByteArray("ush"), 10000);
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    // Delivers any signal still queued before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(requested.count(), 0);
    QVERIFY(window.isMinimized());

    // This user's own request is still heard.
    QVERIFY(requestActivation(path));
    // The same socket still answers a request from the test's own user.
    QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 10000);
}

QTEST_MAIN(TestInstanceGuard)
#include "tst_instanceguard.moc"
