// The virtual KX40T's state file on a hostile or shared machine: files that are not regular
// files, links planted for the state file, its lock or the capture, read-only files, two
// devices on one file, a lock of another user, owners kept by a run as root, a full disk,
// and files larger than any flash the device could hold.

#include "SimHost.h"

#include "drivers/sim/SimDevice.h"
#include "messages/CommandIds.h"

#include <QtTest>

#include <csignal>
#include <future>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBlockedMs = 10000;

struct CreateResult {
    bool created = false;
    QString error;
};

// SimDevice::create on a thread of its own, so a create that blocks fails the test instead of
// hanging it (the blocked thread is left behind).
bool createWithin(const QString& statePath, int timeoutMs, CreateResult* result,
                  const QString& capturePath = QString())
{
    auto promise = std::make_shared<std::promise<CreateResult>>();
    std::future<CreateResult> future = promise->get_future();
    std::thread([promise, statePath, capturePath] {
        CreateResult r;
        r.created = SimDevice::create(QStringLiteral("reentry=10"), capturePath, statePath, &r.error) != nullptr;
        promise->set_value(r);
    }).detach();
    if (future.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return false;
    *result = future.get();
    return true;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A state document with one area and one sector of the given size.
QByteArray stateWithSector(qint64 sectorBytes)
{
    const QByteArray data = QByteArray(sectorBytes, '\x5a').toBase64();
    return "{\"format\":\"kx40t-virtual-device-state\",\"formatVersion\":1,\"mode\":\"normal\","
           "\"areas\":[{\"name\":\"BOOT\",\"version\":\"V1.00 \"}],\"flash\":[{\"sector\":0,\"data\":\""
        + data + "\"}]}";
}

// What a name holds, without following it: "link", "fifo", "file", "missing" or "other".
QString kindAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    return S_ISREG(st.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

// Puts a link to target (made or not, by kind "link" or "dangling link") or a FIFO at path.
bool plant(const QString& path, const QString& kind, const QString& target)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(native.constData(), 0666) == 0;
    return ::symlink(QFile::encodeName(target).constData(), native.constData()) == 0;
}

// Files grow no further than this many bytes while the object lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

class TestSimStateFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void notARegularFile_data();
    void notARegularFile();
    void readOnly_data();
    void readOnly();
    void plantedFileRefused_data();
    void plantedFileRefused();
    void swappedBeforeSaveIsNotFollowed_data();
    void swappedBeforeSaveIsNotFollowed();
    void ownerAndModeKeptByRoot_data();
    void ownerAndModeKeptByRoot();
    void inUse();
    void lockOfAnotherUser();
    void fullDiskKeepsPreviousFile();
    void fullDiskDuringRunIsReported();
    void tooLarge_data();
    void tooLarge();
    void fullFlashFitsTheLimit();

private:
    QTemporaryDir dir;
};

void TestSimStateFile::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestSimStateFile::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a device") << "device";
}

void TestSimStateFile::notARegularFile()
{
    QFETCH(QString, kind);
    const QString path = dir.filePath(QStringLiteral("special-") + kind);
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else
        QCOMPARE(::symlink("/dev/zero", native.constData()), 0);

    CreateResult r;
    QVERIFY2(createWithin(path, kBlockedMs, &r), "creating the device blocked on the state file");
    QVERIFY(!r.created);
    QVERIFY2(r.error.startsWith(QLatin1String("KX40T_SIM_STATE: ")), qPrintable(r.error));
    QVERIFY2(r.error.contains(path), qPrintable(r.error));
    QVERIFY2(r.error.contains(QLatin1String("not a regular file")), qPrintable(r.error));
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
}

void TestSimStateFile::readOnly_data()
{
    QTest::addColumn<bool>("folderReadOnly");
    QTest::newRow("file") << false;
    QTest::newRow("folder") << true;
}

void TestSimStateFile::readOnly()
{
    QFETCH(bool, folderReadOnly);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("device.json"));
    {
        QString error;
        QVERIFY2(SimDevice::create(QString(), QString(), path, &error), qPrintable(error));
    }
    const QByteArray before = readAll(path);
    QVERIFY(!before.isEmpty());
    const QString target = folderReadOnly ? folder.path() : path;
    const auto readOnlyMode = folderReadOnly ? (QFile::ReadOwner | QFile::ExeOwner) : QFile::ReadOwner;
    QVERIFY(QFile::setPermissions(target, readOnlyMode));
    if (folderReadOnly && ::access(QFile::encodeName(folder.path()).constData(), W_OK) == 0) {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("this user may write into any folder");
    }
    QString error;
    const bool created = SimDevice::create(QString(), QString(), path, &error) != nullptr;
    QFile::setPermissions(target, folderReadOnly ? (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                                                 : (QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY2(!created, "a device on a state file it cannot keep was created");
    QVERIFY2(error.startsWith(QLatin1String("KX40T_SIM_STATE: ")), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("cannot be")), qPrintable(error));
    QCOMPARE(readAll(path), before);
}

void TestSimStateFile::plantedFileRefused_data()
{
    QTest::addColumn<QString>("planted");   // the state file, its lock or the capture
    QTest::addColumn<QString>("kind");      // "link", "dangling link" or "fifo"
    QTest::addColumn<QString>("why");       // expected in the message

    const QString link = QStringLiteral("it is a symbolic link, not a regular file");
    const QString fifo = QStringLiteral("it is a FIFO, not a regular file");
    for (const char* planted : {"state", "lock", "capture"}) {
        QTest::addRow("%s is a link", planted) << planted << "link" << link;
        QTest::addRow("%s is a dangling link", planted) << planted << "dangling link" << link;
        QTest::addRow("%s is a fifo", planted) << planted << "fifo" << fifo;
    }
}

// Whoever may write the folder plants something in a file's place: it is refused at once,
// named, and what a link leads to is neither read, written nor created.
void TestSimStateFile::plantedFileRefused()
{
    QFETCH(QString, planted);
    QFETCH(QString, kind);
    QFETCH(QString, why);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString state = folder.filePath(QStringLiteral("device.json"));
    const QString capture = folder.filePath(QStringLiteral("wire.txt"));
    const QString place = planted == QLatin1String("state") ? state
        : planted == QLatin1String("lock")                  ? state + QStringLiteral(".lock")
                                                            : capture;
    // A file the attacker wants overwritten: a state document the device would take, too.
    const QString target = folder.filePath(QStringLiteral("victim"));
    const QByteArray victim = stateWithSector(16);
    if (kind == QLatin1String("link"))
        QVERIFY(writeFile(target, victim));
    QVERIFY(plant(place, kind, target));
    const QString plantedKind = kindAt(place);

    const bool capturing = planted == QLatin1String("capture");
    CreateResult r;
    QVERIFY2(createWithin(capturing ? QString() : state, kBlockedMs, &r, capturing ? capture : QString()),
             "creating the device blocked on a planted file");
    QVERIFY2(!r.created, "a device was created on a planted file");
    QVERIFY2(r.error.contains(place), qPrintable(r.error));
    QVERIFY2(r.error.contains(why), qPrintable(r.error));
    QCOMPARE(kindAt(place), plantedKind);
    if (kind == QLatin1String("link"))
        QCOMPARE(readAll(target), victim);
    else
        QCOMPARE(kindAt(target), QStringLiteral("missing"));
    if (planted == QLatin1String("lock"))
        QCOMPARE(kindAt(state), QStringLiteral("missing")); // refused before anything was written
    else
        QCOMPARE(kindAt(state + QStringLiteral(".lock")), QStringLiteral("missing"));
}

void TestSimStateFile::swappedBeforeSaveIsNotFollowed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("link") << "link" << "it is a symbolic link, not a regular file";
    QTest::newRow("dangling link") << "dangling link" << "it is a symbolic link, not a regular file";
    QTest::newRow("fifo") << "fifo" << "it is a FIFO, not a regular file";
}

// The state file is swapped for something else between load and save: the save does not go
// through it; the run goes on and says why its state was not kept.
void TestSimStateFile::swappedBeforeSaveIsNotFollowed()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("device.json"));
    const QString target = folder.filePath(QStringLiteral("victim"));
    const QByteArray victim("root's own file\n");
    if (kind == QLatin1String("link"))
        QVERIFY(writeFile(target, victim));

    QString error;
    auto device = SimDevice::create(QStringLiteral("reentry=10"), QString(), path, &error);
    QVERIFY2(device, qPrintable(error));
    QCOMPARE(kindAt(path), QStringLiteral("file"));
    QVERIFY(QFile::remove(path));
    QVERIFY(plant(path, kind, target));

    SimHost host(device);
    QVERIFY(host.connect());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write")));
    const quint64 session = device->busSession();
    QVERIFY(host.params.send(eCmd_UpdateModeEntry)); // a change the device saves
    QVERIFY(host.reconnect(session));
    const QString problem = device->stateFileProblem();
    QVERIFY2(problem.contains(path), qPrintable(QStringLiteral("problem: [%1]").arg(problem)));
    QVERIFY2(problem.contains(why), qPrintable(problem));
    QCOMPARE(device->state().mode, SimDeviceState::Mode::Update);
    QCOMPARE(kindAt(path), kind == QLatin1String("fifo") ? QStringLiteral("fifo") : QStringLiteral("link"));
    if (kind == QLatin1String("link"))
        QCOMPARE(readAll(target), victim);
    else
        QCOMPARE(kindAt(target), QStringLiteral("missing"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QStringLiteral(".new")),
             QStringList());
}

void TestSimStateFile::ownerAndModeKeptByRoot_data()
{
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("gid");
    QTest::addColumn<uint>("mode");
    QTest::newRow("a user's private file") << 65534u << 65534u << 0600u;
    QTest::newRow("a user's file, readable by the group") << 1234u << 4321u << 0640u;
    QTest::newRow("another group's shared file") << 0u << 4321u << 0664u;
    QTest::newRow("root's own file") << 0u << 0u << 0644u;
}

// A run as root on a user's state file leaves it the user's, with its mode, after every save.
void TestSimStateFile::ownerAndModeKeptByRoot()
{
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QFETCH(uint, mode);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("device.json"));
    const QByteArray native = QFile::encodeName(path);
    QString error;
    QVERIFY2(saveSimState(path, SimDeviceState::fresh(SimSettings()), &error), qPrintable(error));
    QCOMPARE(::chown(native.constData(), uid, gid), 0);
    QCOMPARE(::chmod(native.constData(), mode), 0);

    auto device = SimDevice::create(QStringLiteral("reentry=10"), QString(), path, &error);
    QVERIFY2(device, qPrintable(error));
    SimHost host(device);
    QVERIFY(host.connect());
    const quint64 session = device->busSession();
    QVERIFY(host.params.send(eCmd_UpdateModeEntry));
    QVERIFY(host.reconnect(session));
    QCOMPARE(device->stateFileProblem(), QString());

    SimDeviceState saved;
    bool exists = false;
    QVERIFY2(loadSimState(path, &saved, &exists, &error), qPrintable(error));
    QCOMPARE(saved.mode, SimDeviceState::Mode::Update); // it was saved
    struct stat st {};
    QCOMPARE(::lstat(native.constData(), &st), 0);
    QCOMPARE(uint(st.st_uid), uid);
    QCOMPARE(uint(st.st_gid), gid);
    QCOMPARE(uint(st.st_mode & 07777), mode);
}

void TestSimStateFile::inUse()
{
    const QString path = dir.filePath(QStringLiteral("shared.json"));
    QString error;
    auto first = SimDevice::create(QString(), QString(), path, &error);
    QVERIFY2(first, qPrintable(error));
    QVERIFY(QFile::exists(path + QStringLiteral(".lock")));

    CreateResult second;
    QVERIFY(createWithin(path, kBlockedMs, &second));
    QVERIFY(!second.created);
    QVERIFY2(second.error.contains(path), qPrintable(second.error));
    QVERIFY2(second.error.contains(QLatin1String("in use")), qPrintable(second.error));

    first.reset(); // the lock goes with the device
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
    auto third = SimDevice::create(QString(), QString(), path, &error);
    QVERIFY2(third, qPrintable(error));
}

// Another user's run holds the file: the refusal says so and names that user.
void TestSimStateFile::lockOfAnotherUser()
{
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    constexpr uid_t kNobody = 65534;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("shared.json"));
    const QString lockPath = path + QStringLiteral(".lock");
    // The other user's hold: its mark, locked.
    QFile mark(lockPath);
    QVERIFY(mark.open(QIODevice::ReadWrite));
    QCOMPARE(::fchown(mark.handle(), kNobody, kNobody), 0);
    QCOMPARE(::flock(mark.handle(), LOCK_EX | LOCK_NB), 0);

    CreateResult r;
    QVERIFY(createWithin(path, kBlockedMs, &r));
    QVERIFY(!r.created);
    QVERIFY2(r.error.contains(path), qPrintable(r.error));
    QVERIFY2(r.error.contains(QLatin1String("in use by another user")), qPrintable(r.error));
    QVERIFY2(r.error.contains(QStringLiteral("uid %1").arg(kNobody)), qPrintable(r.error));
    QVERIFY2(r.error.contains(lockPath), qPrintable(r.error));
    QCOMPARE(kindAt(path), QStringLiteral("missing"));
}

void TestSimStateFile::fullDiskKeepsPreviousFile()
{
    const QString path = dir.filePath(QStringLiteral("full.json"));
    SimDeviceState small = SimDeviceState::fresh(SimSettings());
    QString error;
    QVERIFY2(saveSimState(path, small, &error), qPrintable(error));
    const QByteArray before = readAll(path);

    SimDeviceState big = small;
    big.flash[0] = QByteArray(64 * 1024, '\x11');
    bool saved = true;
    bool limited = false;
    {
        FileSizeLimit limit(4096);
        limited = limit.ok();
        saved = limited && saveSimState(path, big, &error);
    }
    QVERIFY(limited);
    QVERIFY2(!saved, "a save that did not reach the disk whole was taken as done");
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("cannot write")), qPrintable(error));
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("full.json*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("full.json")});
}

void TestSimStateFile::fullDiskDuringRunIsReported()
{
    const QString path = dir.filePath(QStringLiteral("run.json"));
    QString error;
    auto device = SimDevice::create(QStringLiteral("reentry=10"), QString(), path, &error);
    QVERIFY2(device, qPrintable(error));
    QCOMPARE(device->stateFileProblem(), QString());
    const QByteArray before = readAll(path);

    SimHost host(device);
    QVERIFY(host.connect());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write")));
    bool limited = false;
    bool back = false;
    QString problem;
    {
        // Not even the next save fits. (Checks come after: output to a file is limited too.)
        FileSizeLimit limit(16);
        limited = limit.ok();
        const quint64 session = device->busSession();
        back = limited && host.params.send(eCmd_UpdateModeEntry) && host.reconnect(session);
        problem = device->stateFileProblem();
    }
    QVERIFY(limited);
    QVERIFY(back);
    QVERIFY2(problem.contains(path), qPrintable(QStringLiteral("problem: [%1]").arg(problem)));
    QCOMPARE(device->state().mode, SimDeviceState::Mode::Update); // the run went on
    QCOMPARE(readAll(path), before);                              // with the last good file kept

    // Room again: the next save brings the file up to date and the problem is gone.
    const quint64 session = device->busSession();
    QVERIFY(host.params.send(eCmd_Restart));
    QVERIFY(host.reconnect(session));
    QCOMPARE(device->stateFileProblem(), QString());
    SimDeviceState kept;
    bool exists = false;
    QVERIFY2(loadSimState(path, &kept, &exists, &error), qPrintable(error));
    QCOMPARE(kept.mode, SimDeviceState::Mode::Normal);
}

void TestSimStateFile::tooLarge_data()
{
    QTest::addColumn<qint64>("sectorBytes");
    QTest::addColumn<QString>("why");
    // Its base64 alone is more than the file limit.
    QTest::newRow("file over the limit") << qint64(25) * 1024 * 1024 << "a state file can hold";
    // Under the file limit, but more flash than the device has.
    QTest::newRow("flash over the capacity") << kSimFlashCapacity + 1 << "the flash holds more than";
}

void TestSimStateFile::tooLarge()
{
    QFETCH(qint64, sectorBytes);
    QFETCH(QString, why);
    const QString path = dir.filePath(QStringLiteral("large.json"));
    QVERIFY(writeFile(path, stateWithSector(sectorBytes)));
    QString error;
    QVERIFY(!SimDevice::create(QString(), QString(), path, &error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.contains(why), qPrintable(error));
    QFile::remove(path);
}

void TestSimStateFile::fullFlashFitsTheLimit()
{
    // The largest state the device can reach: every sector number, the whole flash written.
    SimDeviceState full = SimDeviceState::fresh(SimSettings());
    const int sectorBytes = int(kSimFlashCapacity / 0x10000);
    for (int sector = 0; sector < 0x10000; ++sector)
        full.flash[quint16(sector)] = QByteArray(sectorBytes, char(sector));
    const QString path = dir.filePath(QStringLiteral("fullflash.json"));
    QString error;
    QVERIFY2(saveSimState(path, full, &error), qPrintable(error));
    QVERIFY(QFileInfo(path).size() <= kSimMaxStateFileSize);
    SimDeviceState loaded;
    bool exists = false;
    QVERIFY2(loadSimState(path, &loaded, &exists, &error), qPrintable(error));
    QCOMPARE(loaded.flash.size(), full.flash.size());
    QVERIFY(loaded.flash == full.flash);
    QFile::remove(path);
}

QTEST_GUILESS_MAIN(TestSimStateFile)
#include "tst_simstatefile.moc"
