// Faults on demand: each setting of KX40T_SIM that makes the virtual KX40T misbehave does what
// it says, and an update that meets a recoverable fault still completes through the retries.

#include "ScriptedUpdate.h"
#include "SimHost.h"
#include "SimImages.h"

#include "messages/CommandIds.h"
#include "messages/MessageLayout.h"
#include "messages/ReplyDecoders.h"
#include "messages/SysexCodec.h"
#include "updatefile/UpdateFile.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// Builds one simulated device from a KX40T_SIM settings string with "reentry=10," in front, so
// every bus drop lasts 10 ms instead of the 1500 ms default. Later items win, so a row's own
// reentry setting still overrides it. When the string is refused, the parser's message is printed
// and the empty pointer is returned, so the failing row shows why.
std::shared_ptr<SimDevice> makeDevice(const QString& settings)
{
    QString error;
    auto device = SimDevice::create(QStringLiteral("reentry=10,") + settings, QString(), QString(), &error);
    if (!device)
        qWarning("%s", qPrintable(error));
    return device;
}

} // namespace

class TestSimFaults : public QObject {
    Q_OBJECT
private slots:
    void replyPattern_data();
    void replyPattern();
    void lateReplies_data();
    void lateReplies();
    void deliveryShape_data();
    void deliveryShape();
    void unpluggedCable();
    void neverReturns_data();
    void neverReturns();
    void updateThroughFaults_data();
    void updateThroughFaults();
    void eightBitText_data();
    void eightBitText();
};

void TestSimFaults::replyPattern_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("cmdId");
    // Each space-separated word is the expected outcome of one request, in order, so the row sends
    // as many requests as the pattern has words.
    QTest::addColumn<QString>("pattern"); // per request: ok, ng or none

    QTest::newRow("no fault") << QString() << int(eCmd_ModelName) << "ok ok ok";
    // The number after the colon picks the n-th request of that command, counted from 1, so only
    // the second of the three model-name replies goes missing.
    QTest::newRow("drop the 2nd model-name reply") << "drop=model:2" << int(eCmd_ModelName) << "ok none ok";
    QTest::newRow("drop every version reply") << "drop=version" << int(eCmd_VersionNumber) << "none none";
    QTest::newRow("drop another command's reply") << "drop=version" << int(eCmd_ModelName) << "ok ok";
    // A command may be named by its number: 1 is the version request, so only the second version
    // request is answered NG.
    QTest::newRow("NG for the 2nd version request") << "ng=1:2" << int(eCmd_VersionNumber) << "ok ng ok";
    QTest::newRow("NG for every model-name request") << "ng=model" << int(eCmd_ModelName) << "ng ng";
    // Both rules apply to the same command, and each picks its own request: the first gets NG, the
    // second gets nothing and the third is untouched.
    QTest::newRow("drop and NG together") << "ng=model:1,drop=model:2" << int(eCmd_ModelName) << "ng none ok";
}

void TestSimFaults::replyPattern()
{
    QFETCH(QString, settings);
    QFETCH(int, cmdId);
    QFETCH(QString, pattern);
    SimHost host(makeDevice(settings));
    QVERIFY(host.connect());
    QStringList seen;
    for (const QString& expected : pattern.split(QLatin1Char(' '))) {
        QVERIFY(host.params.send(cmdId));
        // A reply expected to be missing is waited for only 150 ms, which keeps rows with drops
        // fast, while a real reply gets up to 5 s.
        const std::vector<uchar> m = host.nextMessage(expected == QLatin1String("none") ? 150 : 5000);
        // An empty message counts as no reply; otherwise status 0 is ok and any other status is
        // NG.
        seen << (m.empty() ? QStringLiteral("none") : replyStatus(cmdId, m) == 0 ? QStringLiteral("ok") : QStringLiteral("ng"));
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), pattern);
}

void TestSimFaults::lateReplies_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("cmdId");
    // This is only a lower bound: the reply must not come sooner than this, but it may come later
    // on a loaded machine.
    QTest::addColumn<int>("atLeastMs");

    QTest::newRow("delayed model name") << "delay=model:120" << int(eCmd_ModelName) << 120;
    QTest::newRow("every reply delayed") << "delay=all:80" << int(eCmd_VersionNumber) << 80;
    // The delay for all commands and the delay for this command are summed: 40 + 60 gives at least
    // 100 ms.
    QTest::newRow("delays add up") << "delay=all:40,delay=version:60" << int(eCmd_VersionNumber) << 100;
    // A full-speed frame lasts 1 ms, and the request and its reply each need at least one frame,
    // hence at least 2 ms.
    QTest::newRow("full-speed link: a frame out, a frame back") << "link=full" << int(eCmd_VersionNumber) << 2;
}

void TestSimFaults::lateReplies()
{
    QFETCH(QString, settings);
    QFETCH(int, cmdId);
    QFETCH(int, atLeastMs);
    SimHost host(makeDevice(settings));
    QVERIFY(host.connect());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(host.params.send(cmdId));
    // The timeout is generous so that the delayed rows never fail from waiting too short.
    const std::vector<uchar> m = host.nextMessage(10000);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(replyStatus(cmdId, m), 0);
    QVERIFY2(elapsed >= atLeastMs, qPrintable(QStringLiteral("reply after %1 ms").arg(elapsed)));
}

void TestSimFaults::deliveryShape_data()
{
    // After update-mode entry the model-name request gets two replies: its own and the entry's.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("deliveries");
    QTest::addColumn<int>("garbage"); // noise bytes ahead of each message

    QTest::newRow("whole replies") << QString() << 2 << 0;
    // The model-name reply is 26 bytes and the entry reply 11, so 5-byte fragments give 6 + 3
    // deliveries.
    QTest::newRow("fragments of 5 bytes") << "split=5" << 6 + 3 << 0;
    QTest::newRow("one byte at a time") << "split=1" << 26 + 11 << 0;
    QTest::newRow("merged") << "merge" << 1 << 0;
    QTest::newRow("noise between messages") << "garbage=3" << 2 << 3;
    // Merging puts both replies and their two 2-byte noise runs into one 41-byte stream (26 + 11 +
    // 2 + 2). Splitting at 20 bytes then gives 20, 20 and 1 bytes: three deliveries.
    QTest::newRow("merged with noise, then split") << "merge,garbage=2,split=20" << 3 << 2; // 41 bytes
}

void TestSimFaults::deliveryShape()
{
    QFETCH(QString, settings);
    QFETCH(int, deliveries);
    QFETCH(int, garbage);
    auto device = makeDevice(settings);
    SimHost host(device);
    QVERIFY(host.connect());
    // The bus session is read before the entry so that reconnect can wait for the device to return
    // from the bus drop that the entry causes.
    const quint64 session = device->busSession();
    QVERIFY(host.params.send(eCmd_UpdateModeEntry));
    QVERIFY(host.reconnect(session));
    QVERIFY(host.params.send(eCmd_ModelName));

    // The model-name reply is expected first and the entry reply second, whatever the delivery
    // shape.
    const std::vector<uchar> model = host.nextMessage();
    const std::vector<uchar> entry = host.nextMessage();
    QCOMPARE(replyStatus(eCmd_ModelName, model), 0);
    QCOMPARE(replyStatus(eCmd_UpdateModeEntry, entry), 0);
    // Counts the chunks handed to the host, which is what split and merge change, whatever the
    // message bytes are.
    QCOMPARE(int(host.observer()->deliveries().size()), deliveries);

    // The noise content is not fixed, so the expected stream copies each noise byte from the
    // received stream at the same position and then appends the decoded message. Any extra,
    // missing or misplaced byte makes the comparison fail.
    std::vector<uchar> expected;
    for (const std::vector<uchar>* m : {&model, &entry}) {
        for (int i = 0; i < garbage; ++i)
            expected.push_back(host.receivedBytes().at(expected.size()));
        expected.insert(expected.end(), m->begin(), m->end());
    }
    const std::vector<uchar> received = host.receivedBytes();
    QVERIFY(received == expected);
    // Noise must stay below 0x80 so that no noise byte can be read as a SysEx start (F0) or end
    // (F7). The second check looks at the noise ahead of the entry reply, which starts right after
    // the model reply and that reply's own noise.
    for (int i = 0; i < garbage; ++i) {
        QVERIFY(received[size_t(i)] < 0x80);
        QVERIFY(received[model.size() + size_t(garbage + i)] < 0x80);
    }
}

void TestSimFaults::unpluggedCable()
{
    // The third data block pulls the cable, so two blocks go through and the third send fails.
    auto device = makeDevice(QStringLiteral("unplug=3,others=1"));
    SimHost host(device);
    QVERIFY(host.connect());
    // A minimal data block: the data type byte, a 16-bit 1, and 64 bytes of 0x5A in packed form.
    std::vector<uchar> block{kBulkTypeData};
    append16(1, block);
    const std::vector<uchar> data(64, 0x5A);
    appendPacked(data.data(), int(data.size()), block);

    for (int i = 1; i <= 2; ++i) {
        QVERIFY(host.bulk.send(eCmd_UpdateDataTransmit, block));
        // outside update mode the device answers NG, but the blocks cross the wire
        QCOMPARE(replyStatus(eCmd_UpdateDataTransmit, host.nextMessage()), int(SimDeviceModel::kStatusNg));
    }
    // The third block meets the unplug, so the send reports E_FAIL and the device counts only the
    // first two blocks.
    QVERIFY(!host.bulk.send(eCmd_UpdateDataTransmit, block));
    QCOMPARE(host.lastSendResult(), kxcom::E_FAIL);
    QCOMPARE(device->dataBlocksSeen(), 2);
    QVERIFY(!device->isOnBus());
    QVERIFY(!host.params.send(eCmd_ModelName)); // everything after it is refused too
    QVERIFY(host.silentFor(100));
    // While the cable is out, connecting fails too; plugIn is what brings the device back for the
    // host.
    QVERIFY(!host.connect());

    device->plugIn();
    QVERIFY(host.connect());
    QVERIFY(host.params.send(eCmd_ModelName));
    QCOMPARE(replyStatus(eCmd_ModelName, host.nextMessage()), 0);
}

void TestSimFaults::neverReturns_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("cmdId");
    QTest::newRow("after update-mode entry") << "noreturn=entry" << int(eCmd_UpdateModeEntry);
    QTest::newRow("after restart") << "noreturn=restart" << int(eCmd_Restart);
}

void TestSimFaults::neverReturns()
{
    QFETCH(QString, settings);
    QFETCH(int, cmdId);
    auto device = makeDevice(settings);
    SimHost host(device);
    QVERIFY(host.connect());
    const quint64 session = device->busSession();
    QVERIFY(host.params.send(cmdId));
    QTRY_VERIFY_WITH_TIMEOUT(!device->isOnBus(), 5000);
    // With the drop set to 10 ms by makeDevice, a device that still came back would be on the bus
    // well within this wait.
    QVERIFY(!host.reconnect(session, 300)); // thirty times the bus-drop time
    QVERIFY(!device->isOnBus());

    // the other bus change still returns
    SimHost other(makeDevice(settings));
    QVERIFY(other.connect());
    const quint64 otherSession = other.device().busSession();
    QVERIFY(other.params.send(cmdId == eCmd_Restart ? int(eCmd_UpdateModeEntry) : int(eCmd_Restart)));
    QVERIFY(other.reconnect(otherSession));
}

void TestSimFaults::updateThroughFaults_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("completes");
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("sectorRetries");

    // The columns say whether the update finishes, how many block-level retries it counts and how
    // many sector-level retries. Here the fifth data-block reply is lost and one retry covers it.
    QTest::newRow("a data-block reply lost") << "drop=data:5" << true << 1 << 0;
    QTest::newRow("the reply to a sector's last block lost") << "drop=data:4" << true << 1 << 0;
    QTest::newRow("an NG data block") << "ng=data:2" << true << 1 << 0;
    QTest::newRow("an NG erase-and-write") << "ng=eraseupdate:1" << true << 1 << 0;
    // A wrong checksum in the first area-status reply is handled by redoing the sector, not by a
    // plain retry.
    QTest::newRow("a wrong area-status checksum") << "badsum=1" << true << 0 << 1;
    QTest::newRow("an NG area status") << "ng=status:3" << true << 0 << 1;
    // When every area-status checksum is wrong, the sector is retried twice and the update then
    // gives up.
    QTest::newRow("every area-status checksum wrong") << "badsum" << false << 0 << 2;
    QTest::newRow("every area setting NG") << "ng=setting" << false << 2 << 0;
    // A wrong checksum reply ends the update without any retry at all.
    QTest::newRow("a wrong checksum reply") << "ng=checksum" << false << 0 << 0;
    QTest::newRow("merged, split and noisy deliveries") << "merge,split=3,garbage=5" << true << 0 << 0;
}

void TestSimFaults::updateThroughFaults()
{
    QFETCH(QString, settings);
    QFETCH(bool, completes);
    QFETCH(int, retries);
    QFETCH(int, sectorRetries);
    UpdateFile file;
    QVERIFY(file.loadBytes(smallImageWithDice()));
    // The image carries a dice area, so the device gets one too, besides BOOT and MAIN. The row's
    // settings come after it and so can override it.
    auto device = makeDevice(QStringLiteral("areas=BOOT:MAIN:dice,") + settings);
    SimHost host(device);
    ScriptOptions options;
    // A short reply timeout lets rows with lost replies reach their retry quickly.
    options.replyTimeoutMs = 200;
    const ScriptResult result = runScriptedUpdate(host, file, options);
    QVERIFY2(result.ok == completes, qPrintable(result.failure));
    QCOMPARE(result.retries, retries);
    QCOMPARE(result.sectorRetries, sectorRetries);
    if (completes) {
        // After a complete update, every area must report the new version, trailing blank
        // included.
        for (const VersionRecord& r : result.versionsAfter)
            QCOMPARE(r.version, QStringLiteral("V2.00 "));
    }
}

void TestSimFaults::eightBitText_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QByteArray>("firstRecord"); // area name and version fields as sent
    QTest::addColumn<bool>("decodes");

    // 'p' and 'w' would become F0 and F7 with the top bit: they stay, so the frame holds.
    const QString hostile = QStringLiteral("areas=Bp\x1b:MAIN,version=V1.0w");
    QTest::newRow("text as set") << hostile << QByteArray("42 70 1B 00 00 00 00 00 56 31 2E 30 77 00 00 00") << true;
    QTest::newRow("top bits set") << hostile + QStringLiteral(",text8")
                                  << QByteArray("C2 70 9B 00 00 00 00 00 D6 B1 AE B0 77 00 00 00") << false;
}

// text8: the version reply carries its text 8-bit, which the updater refuses as garbled.
void TestSimFaults::eightBitText()
{
    QFETCH(QString, settings);
    QFETCH(QByteArray, firstRecord);
    QFETCH(bool, decodes);
    SimHost host(makeDevice(settings));
    QVERIFY(host.connect());
    QVERIFY(host.params.send(eCmd_VersionNumber));
    const std::vector<uchar> m = host.nextMessage(5000);
    // The reply is two 16-byte records, one per area, plus ten bytes of frame and header. The
    // status sits at index 8, the records start at index 9, and the last byte is the SysEx end F7.
    QCOMPARE(int(m.size()), 10 + 2 * 16);
    QCOMPARE(int(m[8]), 0); // the status keeps its 7 bits
    // The first record's bytes as spaced upper-case hex, for comparison with the row.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(m.data()) + 9, 16).toHex(' ').toUpper(), firstRecord);
    QCOMPARE(int(m.back()), 0xF7);
    quint8 status = 0xEE;
    QList<VersionRecord> versions;
    // Preset to the opposite of the expected value, so the comparison proves that decodeReply
    // wrote it.
    bool formed = !decodes;
    // Decoding succeeds in both rows; with 8-bit text it reports the records as not well formed
    // and returns none.
    QVERIFY(decodeReply(eCmd_VersionNumber, m.data(), int(m.size()), &status, &versions, &formed));
    QCOMPARE(formed, decodes);
    QCOMPARE(versions.size(), decodes ? 2 : 0);
}

QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_simfaults.moc"
