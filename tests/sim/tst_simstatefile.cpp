// The virtual KX40T's state file on a hostile or shared machine: files that are not regular
// files, read-only files, two devices on one file, a full disk, and files larger than any
// flash the device could hold.

#include "SimHost.h"

#include "drivers/sim/SimDevice.h"
#include "messages/CommandIds.h"

#include <QtTest>

#include <csignal>
#include <future>
#include <memory>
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
bool createWithin(const QString& statePath, int timeoutMs, CreateResult* result)
{
    auto promise = std::make_shared<std::promise<CreateResult>>();
    std::future<CreateResult> future = promise->get_future();
    std::thread([promise, statePath] {
        CreateResult r;
        r.created = SimDevice::create(QStringLiteral("reentry=10"), QString(), statePath, &r.error) != nullptr;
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
    void inUse();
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
