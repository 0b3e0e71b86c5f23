// Whole updates against the virtual KX40T through the driver interfaces: the flash ends up equal
// to the image and the versions change only after a complete, verified rewrite; a capture holds
// every byte both ways and rebuilds the image; the state file carries the device across runs.

#include "ScriptedUpdate.h"
#include "SimHost.h"
#include "SimImages.h"

#include "drivers/sim/CaptureImage.h"
#include "drivers/sim/SimDriver.h"
#include "messages/ReplyDecoders.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every device here gets "reentry=10," in front of the caller's settings. An empty capture or
// state path is passed on as given. On failure the reason goes to the log and a null pointer comes
// back, so the caller's QVERIFY(device) fails with that reason already printed.
std::shared_ptr<SimDevice> makeDevice(const QString& settings, const QString& capture = QString(),
                                      const QString& state = QString())
{
    QString error;
    auto device = SimDevice::create(QStringLiteral("reentry=10,") + settings, capture, state, &error);
    if (!device)
        qWarning("%s", qPrintable(error));
    return device;
}

// Builds one "name=version" string per record, in record order, so whole lists compare with
// QCOMPARE. The version text keeps its trailing space, as in "BOOT=V2.00 ". An area whose version
// is empty shows as "BOOT=" with nothing after it.
QStringList versionTexts(const QList<VersionRecord>& records)
{
    QStringList out;
    for (const VersionRecord& r : records)
        out << r.areaName + QLatin1Char('=') + r.version;
    return out;
}

// Every sector of the image is in the device's flash, byte for byte.
bool flashHoldsImage(const SimDeviceState& state, const UpdateFile& file, QString* why)
{
    // Each sector of each area is looked up by its sector number. A sector missing from the flash
    // map fails the same way as one whose bytes differ, and only the first such sector is reported
    // through why. Flash sectors that the image does not name are not checked.
    for (int a = 0; a < file.areaCount(); ++a) {
        for (int i = 0; i < file.area(a)->sectorListSize(); ++i) {
            const UFSector& s = *file.area(a)->sector(i);
            const auto it = state.flash.find(s.sectorNumber());
            if (it == state.flash.end() || it->second != s.data()) {
                *why = QStringLiteral("sector %1 differs").arg(s.sectorNumber());
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data fills the table, and
// the slot of the same name then runs once per row of that table.
class TestSimUpdate : public QObject {
    Q_OBJECT
private slots:
    void fullUpdate_data();
    void fullUpdate();
    void interruptedUpdate_data();
    void interruptedUpdate();
    void blockOfTheWrongLengthIsRefused_data();
    void blockOfTheWrongLengthIsRefused();
    void captureHoldsEveryByteAndRebuildsImage();
    void captureTimesFollowTheLink_data();
    void captureTimesFollowTheLink();
    void captureLineForms_data();
    void captureLineForms();
    void stateSurvivesSecondDevice();
    void killedMidUpdateLeavesDamagedArea();
    void damagedStateFile_data();
    void damagedStateFile();
    void environmentWithDamagedState();
};

void TestSimUpdate::fullUpdate_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("embedded");
    // The versions expected after the update, in area order and with the device's trailing space.
    QTest::addColumn<QStringList>("versions");

    const QStringList two{QStringLiteral("BOOT=V2.00 "), QStringLiteral("MAIN=V2.00 ")};
    QTest::newRow("embedded image") << QString() << true << two;
    QTest::newRow("embedded image, full-speed link, realistic flash scaled down")
        << QStringLiteral("link=full,flash=realistic,flashscale=0.0002") << true << two;
    QTest::newRow("embedded image, high-speed link") << QStringLiteral("link=high") << true << two;
    QTest::newRow("small image with a dice area written in two steps")
        << QStringLiteral("areas=BOOT:MAIN:dice") << false
        << QStringList{QStringLiteral("BOOT=V2.00 "), QStringLiteral("MAIN=V2.00 "), QStringLiteral("dice=V2.00 ")};
}

void TestSimUpdate::fullUpdate()
{
    QFETCH(QString, settings);
    QFETCH(bool, embedded);
    QFETCH(QStringList, versions);
    UpdateFile file;
    QVERIFY2(file.loadBytes(embedded ? embeddedImage() : smallImageWithDice()), qPrintable(file.errorString()));

    auto device = makeDevice(settings);
    QVERIFY(device);
    SimHost host(device);
    // The scripted update drives the whole exchange through SimHost and reports the versions read
    // before and after. No step may need a retry on any of the link settings.
    const ScriptResult result = runScriptedUpdate(host, file);
    QVERIFY2(result.ok, qPrintable(result.failure));
    QCOMPARE(result.retries, 0);
    // Each area must start at V1.00 before the update, trailing space included.
    for (const QString& v : versionTexts(result.versionsBefore))
        QVERIFY2(v.endsWith(QLatin1String("=V1.00 ")), qPrintable(v));
    QCOMPARE(versionTexts(result.versionsAfter), versions);
    // The device must end in Normal mode as well as hold every sector of the image.
    const SimDeviceState state = device->state();
    QCOMPARE(state.mode, SimDeviceState::Mode::Normal);
    QString why;
    QVERIFY2(flashHoldsImage(state, file, &why), qPrintable(why));
}

void TestSimUpdate::interruptedUpdate_data()
{
    QTest::addColumn<int>("sectors");
    // Each row gives the number of sectors written before the script stops and the versions read
    // afterwards. An area whose rewrite has begun reports an empty version. An area not yet
    // touched keeps V1.00. BOOT reads V2.00 only once its four sectors and its checksum have gone
    // through, so a stop after 4 sectors still leaves it empty.
    QTest::addColumn<QStringList>("versions");
    // BOOT has sectors 0 to 3, MAIN 4 to 19
    QTest::newRow("two of BOOT's four sectors")
        << 2 << QStringList{QStringLiteral("BOOT="), QStringLiteral("MAIN=V1.00 ")};
    QTest::newRow("all of BOOT's sectors but not its checksum")
        << 4 << QStringList{QStringLiteral("BOOT="), QStringLiteral("MAIN=V1.00 ")};
    QTest::newRow("BOOT complete, two sectors of MAIN")
        << 6 << QStringList{QStringLiteral("BOOT=V2.00 "), QStringLiteral("MAIN=")};
}

void TestSimUpdate::interruptedUpdate()
{
    QFETCH(int, sectors);
    QFETCH(QStringList, versions);
    UpdateFile file;
    QVERIFY(file.loadBytes(embeddedImage()));
    auto device = makeDevice(QString());
    SimHost host(device);
    ScriptOptions options;
    options.sectorsBeforeStop = sectors;
    // Stopping early is a script option, not a failure, so result.ok must still hold.
    // versionsAfter then shows the half-written state.
    const ScriptResult result = runScriptedUpdate(host, file, options);
    QVERIFY2(result.ok, qPrintable(result.failure));
    QCOMPARE(versionTexts(result.versionsAfter), versions);
}

void TestSimUpdate::blockOfTheWrongLengthIsRefused_data()
{
    // The change is added to the first block's length. Since 256 = 36 × 7 + 4, a change of 1 stays
    // inside the last group's padding, while 7 and -7 add or remove a whole group.
    QTest::addColumn<int>("change");
    // The small image's first block is 256 bytes: 37 groups, the last holding 4 bytes.
    QTest::newRow("a byte in the padding") << 1;
    QTest::newRow("a group more") << 7;
    QTest::newRow("a group less") << -7;
}

void TestSimUpdate::blockOfTheWrongLengthIsRefused()
{
    QFETCH(int, change);
    UpdateFile file;
    QVERIFY(file.loadBytes(smallImageWithDice()));
    auto device = makeDevice(QStringLiteral("areas=BOOT:MAIN:dice"));
    SimHost host(device);
    ScriptOptions options;
    options.firstBlockLengthChange = change;
    // Puts a limit of 2000 ms on each wait for a reply in this run.
    options.replyTimeoutMs = 2000;
    const ScriptResult result = runScriptedUpdate(host, file, options);
    // The run must fail. Its failure text holds both the device's status 1 answer to block 0 and
    // the complaint about block 1's length.
    QVERIFY(!result.ok);
    QVERIFY2(result.failure.contains(QLatin1String("block 0: status 1"))
                 && result.failure.contains(QLatin1String("block 1 does not hold 256 bytes")),
             qPrintable(result.failure));
    // The device must have seen exactly three data blocks, no more.
    QCOMPARE(device->dataBlocksSeen(), 3);
}

void TestSimUpdate::captureHoldsEveryByteAndRebuildsImage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString capturePath = dir.filePath(QStringLiteral("wire.txt"));
    const QByteArray image = embeddedImage();
    UpdateFile file;
    QVERIFY(file.loadBytes(image));

    // The inner scope ends the host and the device before the capture file is read.
    std::vector<uchar> sent, received;
    {
        auto device = makeDevice(QStringLiteral("split=700"), capturePath);
        QVERIFY(device);
        SimHost host(device);
        const ScriptResult result = runScriptedUpdate(host, file);
        QVERIFY2(result.ok, qPrintable(result.failure));
        sent = host.sentBytes();
        received = host.receivedBytes();
    }

    QFile capture(capturePath);
    QVERIFY(capture.open(QIODevice::ReadOnly));
    const QByteArray text = capture.readAll();
    // A line is a direction sign, one or more upper-case two-digit hex bytes, and a time with
    // exactly six decimals, as in "> F0 F7 @0.000001".
    const QRegularExpression lineForm(QStringLiteral("^[<>]( [0-9A-F]{2})+ @[0-9]+\\.[0-9]{6}$"));
    std::vector<uchar> toDevice, toHost;
    int lines = 0;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        ++lines;
        QVERIFY2(lineForm.match(QString::fromLatin1(line)).hasMatch(), line.left(60).constData());
        // Lines starting with '>' went from host to device; the other lines went from device to
        // host.
        std::vector<uchar>& into = line.startsWith('>') ? toDevice : toHost;
        // The bytes lie between the "> " prefix and the last space. For "> F0 F7 @0.000001" the
        // last space is at index 7, so mid(2, 5) gives "F0 F7".
        for (const QByteArray& hex : line.mid(2, line.lastIndexOf(' ') - 2).split(' '))
            into.push_back(uchar(hex.toUInt(nullptr, 16)));
    }
    QVERIFY(text.endsWith('\n'));
    QVERIFY(lines > 272 * 2);
    // Taken in order, each direction's bytes must equal exactly what the host sent or received,
    // with no byte lost or repeated.
    QVERIFY(toDevice == sent);
    QVERIFY(toHost == received);

    QByteArray rebuilt;
    QString error;
    // The capture file alone must be enough to rebuild the loaded image, equal in both size and
    // content.
    QVERIFY2(rebuildImageFromCaptureFile(capturePath, &rebuilt, &error), qPrintable(error));
    QCOMPARE(rebuilt.size(), image.size());
    QVERIFY(rebuilt == image);

    // a second run appends to the same capture
    {
        auto device = makeDevice(QString(), capturePath);
        SimHost host(device);
        // This second device only connects and reads the versions, which is enough to add lines to
        // the capture.
        QVERIFY(host.connect());
        QList<VersionRecord> versions;
        QVERIFY(readVersions(host, &versions));
    }
    // capture still refers to the same path, so its larger size shows the second run appended to
    // the file rather than truncating it.
    QVERIFY(capture.size() > text.size());
    QVERIFY(QFile(capturePath).open(QIODevice::ReadOnly));
}

void TestSimUpdate::captureTimesFollowTheLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<qint64>("frameMicros"); // 0: no frames
    QTest::newRow("instant") << QStringLiteral("instant") << qint64(0);
    QTest::newRow("full speed") << QStringLiteral("full") << qint64(1000);
    QTest::newRow("high speed") << QStringLiteral("high") << qint64(125);
}

// Each line ends with the time its transfer finished on the link: transfers end on frame
// boundaries, each direction's transfers end one after the other, and no answer ends before the
// request it answers.
void TestSimUpdate::captureTimesFollowTheLink()
{
    QFETCH(QString, link);
    QFETCH(qint64, frameMicros);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString capturePath = dir.filePath(QStringLiteral("wire.txt"));
    // The clock covers everything from building the device to the second version read. No capture
    // time may run past this elapsed wall time.
    qint64 elapsedMicros = 0;
    {
        QElapsedTimer clock;
        clock.start();
        auto device = makeDevice(QStringLiteral("link=") + link, capturePath);
        QVERIFY(device);
        SimHost host(device);
        QVERIFY(host.connect());
        QList<VersionRecord> versions;
        QVERIFY(readVersions(host, &versions));
        QVERIFY(readVersions(host, &versions));
        elapsedMicros = clock.nsecsElapsed() / 1000;
    }
    QFile capture(capturePath);
    QVERIFY(capture.open(QIODevice::ReadOnly));
    // last[0] holds the latest host-to-device time and last[1] the latest device-to-host time.
    // Each starts at -1, before any line has been seen.
    qint64 last[2] = {-1, -1};
    int lines = 0;
    for (const QByteArray& line : capture.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        ++lines;
        const int at = line.lastIndexOf(" @");
        QVERIFY2(at > 0, line.constData());
        const QList<QByteArray> parts = line.mid(at + 2).split('.');
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[1].size(), 6);
        // For example, "@12.000125" gives 12 × 1000000 + 125 = 12000125 µs.
        const qint64 micros = parts[0].toLongLong() * 1000000 + parts[1].toLongLong();
        QVERIFY2(micros <= elapsedMicros, line.constData());
        if (frameMicros > 0)
            QVERIFY2(micros % frameMicros == 0, line.constData());
        const int dir = line.startsWith('>') ? 0 : 1;
        QVERIFY2(micros >= last[dir], line.constData());
        if (dir == 1)
            QVERIFY2(last[0] >= 0 && micros >= last[0] + frameMicros, line.constData());
        last[dir] = micros;
    }
    QCOMPARE(lines, 4);
}

void TestSimUpdate::captureLineForms_data()
{
    // Each row is a single capture line and whether its form is accepted.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("accepted");
    const QByteArray request("> F0 7D 30 3E 14 00 70 02 F7");
    QTest::newRow("with time") << request + " @0.004021" << true;
    QTest::newRow("long run") << request + " @12345.000001" << true;
    QTest::newRow("without time") << request << true;
    QTest::newRow("no microseconds") << request + " @0" << false;
    QTest::newRow("short microseconds") << request + " @0.40" << false;
    QTest::newRow("no seconds") << request + " @.004021" << false;
    QTest::newRow("letters") << request + " @0.00402x" << false;
    QTest::newRow("time not last") << QByteArray("> F0 7D @0.000001 30 3E 14 00 70 02 F7") << false;
    QTest::newRow("two times") << request + " @0.000001 @0.000002" << false;
}

// A capture's line may carry its time at the end and nowhere else.
void TestSimUpdate::captureLineForms()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, accepted);
    QByteArray image;
    QString error;
    // Rebuilding fails for every row, because no line here carries area metadata. The error text
    // is what tells the rows apart.
    QVERIFY(!rebuildImageFromCapture(line + '\n', &image, &error));
    // A well-formed line gets as far as the missing metadata.
    QCOMPARE(error.contains(QStringLiteral("malformed")), !accepted);
    QCOMPARE(error.contains(QStringLiteral("no area metadata")), accepted);
}

void TestSimUpdate::stateSurvivesSecondDevice()
{
    QTemporaryDir dir;
    // The state file does not exist yet when the first device is made.
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    UpdateFile file;
    QVERIFY(file.loadBytes(embeddedImage()));
    {
        auto device = makeDevice(QString(), QString(), statePath);
        QVERIFY(device);
        QVERIFY(QFile::exists(statePath)); // a missing file starts a fresh device and is written
        SimHost host(device);
        const ScriptResult result = runScriptedUpdate(host, file);
        QVERIFY2(result.ok, qPrintable(result.failure));
    }
    // The second device is made after the first one's scope has ended. It must load the flash and
    // versions that the first run left in the state file.
    auto second = makeDevice(QString(), QString(), statePath);
    QVERIFY(second);
    QString why;
    // The flash is checked straight from the loaded state, before any connect.
    QVERIFY2(flashHoldsImage(second->state(), file, &why), qPrintable(why));
    SimHost host(second);
    QVERIFY(host.connect());
    QList<VersionRecord> versions;
    QVERIFY(readVersions(host, &versions));
    QCOMPARE(versionTexts(versions), (QStringList{QStringLiteral("BOOT=V2.00 "), QStringLiteral("MAIN=V2.00 ")}));
}

void TestSimUpdate::killedMidUpdateLeavesDamagedArea()
{
    QTemporaryDir dir;
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    UpdateFile file;
    QVERIFY(file.loadBytes(embeddedImage()));
    {
        auto device = makeDevice(QString(), QString(), statePath);
        SimHost host(device);
        ScriptOptions options;
        options.sectorsBeforeStop = 2;
        // With restart off, the state file keeps the device as it was after two sectors.
        options.restart = false; // the run ends here, as if killed
        const ScriptResult result = runScriptedUpdate(host, file, options);
        QVERIFY2(result.ok, qPrintable(result.failure));
    }
    auto second = makeDevice(QString(), QString(), statePath);
    QVERIFY(second);
    // The reloaded device must still be in Update mode, as the first run left it.
    QCOMPARE(second->state().mode, SimDeviceState::Mode::Update);
    SimHost host(second);
    QVERIFY(host.connect());
    QList<VersionRecord> versions;
    QVERIFY(readVersions(host, &versions));
    // These are the same versions as in the two-sector row of interruptedUpdate: BOOT empty and
    // MAIN at V1.00.
    QCOMPARE(versionTexts(versions), (QStringList{QStringLiteral("BOOT="), QStringLiteral("MAIN=V1.00 ")}));

    // and the whole update can be run again from there
    host.disconnect();
    // The full update must succeed from this damaged state, with no fresh device in between.
    const ScriptResult again = runScriptedUpdate(host, file);
    QVERIFY2(again.ok, qPrintable(again.failure));
    QCOMPARE(versionTexts(again.versionsAfter), (QStringList{QStringLiteral("BOOT=V2.00 "), QStringLiteral("MAIN=V2.00 ")}));
}

void TestSimUpdate::damagedStateFile_data()
{
    QTest::addColumn<QByteArray>("content");
    // A valid opening that several rows share and then end in different wrong ways.
    const QByteArray head = "{\"format\":\"kx40t-virtual-device-state\",\"formatVersion\":1,";
    QTest::newRow("not JSON") << QByteArray("garbage\x01\x02");
    // A zero-byte file is refused. A file that does not exist at all starts a fresh device
    // instead.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut short") << QByteArray(head + "\"mode\":\"normal\",\"areas\":[{\"na");
    QTest::newRow("another format") << QByteArray("{\"format\":\"other\",\"formatVersion\":1}");
    QTest::newRow("future format version") << QByteArray("{\"format\":\"kx40t-virtual-device-state\",\"formatVersion\":2}");
    QTest::newRow("unknown mode") << QByteArray(head + "\"mode\":\"dfu\",\"areas\":[{\"name\":\"BOOT\",\"version\":\"\"}],\"flash\":[]}");
    QTest::newRow("no areas") << QByteArray(head + "\"mode\":\"normal\",\"areas\":[],\"flash\":[]}");
    // "BOOTLOADER" is refused as too long, while "BOOT" passes in the other rows.
    QTest::newRow("area name too long") << QByteArray(head + "\"mode\":\"normal\",\"areas\":[{\"name\":\"BOOTLOADER\",\"version\":\"\"}],\"flash\":[]}");
    QTest::newRow("version not text") << QByteArray(head + "\"mode\":\"normal\",\"areas\":[{\"name\":\"BOOT\",\"version\":2}],\"flash\":[]}");
    QTest::newRow("flash data not base64") << QByteArray(head + "\"mode\":\"normal\",\"areas\":[{\"name\":\"BOOT\",\"version\":\"\"}],\"flash\":[{\"sector\":0,\"data\":\"%%%\"}]}");
    QTest::newRow("sector number out of range") << QByteArray(head + "\"mode\":\"normal\",\"areas\":[{\"name\":\"BOOT\",\"version\":\"\"}],\"flash\":[{\"sector\":70000,\"data\":\"\"}]}");
    // Text the device could never put on the wire (a Latin-1 letter, and a sign that Latin-1 lacks).
    QTest::newRow("area name not ASCII") << QByteArray(head + "\"mode\":\"normal\",\"areas\":[{\"name\":\"B\u00d6OT\",\"version\":\"\"}],\"flash\":[]}");
    QTest::newRow("version not ASCII") << QByteArray(head + "\"mode\":\"normal\",\"areas\":[{\"name\":\"BOOT\",\"version\":\"\u00e9\"}],\"flash\":[]}");
    QTest::newRow("version outside Latin-1") << QByteArray(head + "\"mode\":\"normal\",\"areas\":[{\"name\":\"BOOT\",\"version\":\"V\u20ac\"}],\"flash\":[]}");
    // The same sector number listed twice is refused, even though each entry is well formed on its
    // own.
    QTest::newRow("sector twice") << QByteArray(head + "\"mode\":\"normal\",\"areas\":[{\"name\":\"BOOT\",\"version\":\"\"}],\"flash\":[{\"sector\":1,\"data\":\"AA==\"},{\"sector\":1,\"data\":\"AA==\"}]}");
}

void TestSimUpdate::damagedStateFile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    QFile f(statePath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QString error;
    // Creation must fail. The error names the KX40T_SIM_STATE setting first, then the path, and
    // says the file is damaged.
    QVERIFY(!SimDevice::create(QString(), QString(), statePath, &error));
    QVERIFY2(error.startsWith(QLatin1String("KX40T_SIM_STATE: ")), qPrintable(error));
    QVERIFY2(error.contains(statePath), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("damaged")), qPrintable(error));
    // the damaged file is left for the user to look at
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
}

void TestSimUpdate::environmentWithDamagedState()
{
    QTemporaryDir dir;
    const QString statePath = dir.filePath(QStringLiteral("device.json"));
    QFile f(statePath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{");
    f.close();
    // Points the environment at a file holding a single "{".
    qputenv("KX40T_SIM_STATE", statePath.toLocal8Bit());
    // Clears the current device so that the next currentSimDevice call builds one from the
    // environment.
    setCurrentSimDevice(nullptr);
    QString error;
    QVERIFY(!currentSimDevice(&error));
    QVERIFY2(error.contains(statePath), qPrintable(error));
    registerSimDriver();
    void* manager = nullptr;
    // With the driver registered, asking for the USB device manager must return E_FAIL and leave
    // the out pointer null. The damaged state surfaces at this call.
    QCOMPARE(kxcom::CoCreateInstance(kxusb::CLSID_UsbDeviceManager, nullptr, kxcom::CLSCTX_INPROC_SERVER,
                                     kxusb::IID_IUsbDeviceManager, &manager),
             kxcom::E_FAIL);
    QVERIFY(!manager);
    unregisterSimDriver();
    qunsetenv("KX40T_SIM_STATE");
    // An unknown link value must be refused, and the error must quote the setting.
    qputenv("KX40T_SIM", "link=warp");
    QVERIFY(!currentSimDevice(&error));
    QVERIFY2(error.contains(QLatin1String("link=warp")), qPrintable(error));
    qunsetenv("KX40T_SIM");
    // With both variables unset, a device is built from the defaults.
    QVERIFY(currentSimDevice());
    // Clears the current device again, leaving nothing behind for any slot that runs after this
    // one.
    setCurrentSimDevice(nullptr);
}

QTEST_GUILESS_MAIN(TestSimUpdate)
#include "tst_simupdate.moc"
