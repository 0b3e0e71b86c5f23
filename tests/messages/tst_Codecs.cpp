// BulkDump and ParameterChange: the messages they send for every command and the replies they
// recognise or refuse.
#include <QtTest>

#include "ImageFixture.h"
#include "MessageBytes.h"
#include "RecordingSink.h"
#include "messages/BulkDump.h"
#include "messages/ParameterChange.h"
#include "messages/SysexCodec.h"

namespace {

// Debug lines the codecs wrote during the current test; init clears them before each test.
QStringList g_debug;

// Installed once in initTestCase. Debug lines are kept for receiveTracesOnlyPastTheBulkLengthTest.
// A warning or anything worse ends the whole run at once, so a codec that complains cannot let a
// suite pass unnoticed.
void recordMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg) {
        g_debug << text;
        return;
    }
    // Anything louder than a debug line is a fault in these codecs.
    fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
    abort();
}

// The receive path's routing: F0 and the manufacturer id, then by kind.
bool dispatch(ParameterChange& pc, BulkDump& bd, const std::vector<uchar>& m)
{
    const int length = int(m.size());
    // Messages shorter than two bytes, or not opening with F0 and the manufacturer id, reach
    // neither codec. isParameterMessage sends each of the others to exactly one codec, and that
    // codec's result is returned.
    if (length < 2 || m[0] != 0xF0 || m[1] != MANUFACTURER_ID)
        return false;
    return isParameterMessage(m.data(), length) ? pc.receive(m.data(), length) : bd.receive(m.data(), length);
}

// The type byte, then each part packed on its own. BOOT's 148-byte header packs to 176 bytes, so
// its metadata payload is 177 bytes. The compound payload is 1 + 176 + 392 = 569.
std::vector<uchar> packedPayload(uchar type, const std::vector<std::vector<uchar>>& parts)
{
    std::vector<uchar> payload{type};
    for (const std::vector<uchar>& part : parts)
        appendPacked(part.data(), int(part.size()), payload);
    return payload;
}

} // namespace

// Each slot builds fresh codecs on its own RecordingSink, so only g_debug could carry over from
// one row to the next, and init clears it.
class TestCodecs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qInstallMessageHandler(recordMessages); }
    void init() { g_debug.clear(); }

    void requests_data();
    void requests();
    void notSent_data();
    void notSent();
    void sendResultFollowsTheSink();
    void bulkPayloadLimit();
    void imageWorkedExamples();
    void receive_data();
    void receive();
    void receiveTracesOnlyPastTheBulkLengthTest();
    void receiveWithoutManager();
};

void TestCodecs::requests_data()
{
    QTest::addColumn<bool>("bulk");
    QTest::addColumn<int>("cmdId");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("message");

    // A bulk dump is F0, id, 00, 3E, two count bytes, 14 00 70, the payload, a checksum and F7,
    // eleven bytes around the payload. The count is the payload length plus two. The checksum
    // makes the seven-bit sum from 00 70 through itself zero: in this row 00 + 70 + 10 = 80.
    QTest::newRow("empty bulk dump") << true << int(eCmd_MetaDataTransmit) << QByteArray()
                                     << QByteArray("F0 id 00 3E 00 02 14 00 70 10 F7");
    QTest::newRow("one-byte bulk dump") << true << int(eCmd_MetaDataTransmit) << QByteArray("01")
                                        << QByteArray("F0 id 00 3E 00 03 14 00 70 01 0F F7");
    QTest::newRow("metadata") << true << int(eCmd_MetaDataTransmit)
                              << QByteArray("01 01 02 7F 00 00 00 00 50")
                              << QByteArray("F0 id 00 3E 00 0B 14 00 70 01 01 02 7F 00 00 00 00 50 3D F7");
    QTest::newRow("data block") << true << int(eCmd_UpdateDataTransmit)
                                << QByteArray("05 00 00 01 01 02 7F 00 00 00 00 50")
                                << QByteArray("F0 id 00 3E 00 0E 14 00 70 05 00 00 01 01 02 7F 00 00 00 00 50 38 F7");
    QTest::newRow("compound metadata, no areas") << true << int(eCmd_CompoundMetaDataTransmit) << QByteArray("03")
                                                 << QByteArray("F0 id 00 3E 00 03 14 00 70 03 0D F7");

    // A parameter request is F0, id, 30, 3E, 14 00 70, the command byte, any payload and F7.
    // Version number and model name send no payload even when given one.
    QTest::newRow("version number") << false << int(eCmd_VersionNumber) << QByteArray()
                                    << QByteArray("F0 id 30 3E 14 00 70 02 F7");
    QTest::newRow("version number ignores a payload") << false << int(eCmd_VersionNumber) << QByteArray("55")
                                                      << QByteArray("F0 id 30 3E 14 00 70 02 F7");
    // Update-mode entry and restart share command byte 0A and differ in the 01 or 02 after it.
    QTest::newRow("update-mode entry") << false << int(eCmd_UpdateModeEntry) << QByteArray()
                                       << QByteArray("F0 id 30 3E 14 00 70 0A 01 F7");
    QTest::newRow("model name") << false << int(eCmd_ModelName) << QByteArray("01 02")
                                << QByteArray("F0 id 30 3E 14 00 70 01 F7");
    QTest::newRow("restart") << false << int(eCmd_Restart) << QByteArray()
                             << QByteArray("F0 id 30 3E 14 00 70 0A 02 F7");
    // Multi-byte values go as seven-bit digits, high first. 8192 is 40 × 128, so it is written 40
    // 00, and checksum BC goes as 01 for its top bit and 3C for the rest.
    QTest::newRow("area setting: sector 5, 8192 bytes, checksum BC") << false << int(eCmd_UpdateAreaSetting)
        << QByteArray("00 00 05 00 00 00 40 00 01 3C")
        << QByteArray("F0 id 30 3E 14 00 70 03 00 00 05 00 00 00 40 00 01 3C F7");
    QTest::newRow("sector erase and update, 12 bytes") << false << int(eCmd_SectorEraseAndUpdate) << QByteArray("00 00 13")
                                             << QByteArray("F0 id 30 3E 14 00 70 07 00 00 13 F7");
    QTest::newRow("sector erase, 12 bytes") << false << int(eCmd_SectorErase) << QByteArray("00 00 04")
                                  << QByteArray("F0 id 30 3E 14 00 70 05 00 00 04 F7");
    QTest::newRow("sector update, 12 bytes") << false << int(eCmd_SectorUpdate) << QByteArray("00 00 04")
                                   << QByteArray("F0 id 30 3E 14 00 70 06 00 00 04 F7");
    // Among these rows only the checksum notification leaves as a change, with byte 2 = 10 instead
    // of 30.
    QTest::newRow("checksum notification 5A, sent as a change") << false << int(eCmd_ChecksumNotify)
        << QByteArray("00 00 5A") << QByteArray("F0 id 10 3E 14 00 70 08 00 00 5A F7");
}

void TestCodecs::requests()
{
    QFETCH(bool, bulk);
    QFETCH(int, cmdId);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, message);
    RecordingSink sink;
    BulkDump bd(&sink);
    ParameterChange pc(&sink);
    // Both codecs share the sink, so a single message there also shows that the other codec sent
    // nothing.
    QVERIFY(bulk ? bd.send(cmdId, bytes(payload)) : pc.send(cmdId, bytes(payload)));
    QCOMPARE(int(sink.sent.size()), 1);
    QCOMPARE(hexOf(sink.sent[0]), hexOf(message));
}

void TestCodecs::notSent_data()
{
    QTest::addColumn<bool>("bulk");
    QTest::addColumn<int>("cmdId");
    QTest::addColumn<QByteArray>("payload");
    // These five commands carry data and are refused with an empty payload. Version number and
    // model name, which take none, are not in this list.
    for (int id : {int(eCmd_UpdateAreaSetting), int(eCmd_SectorEraseAndUpdate), int(eCmd_ChecksumNotify),
                   int(eCmd_SectorErase), int(eCmd_SectorUpdate)})
        QTest::addRow("parameter %d without its payload", id) << false << id << QByteArray();
    // Ids outside each codec's own set are refused even when the payload would suit a real
    // command. Here that means -1, 0, 15 and the other codec's commands.
    for (int id : {-1, 0, int(eCmd_PortSearch), int(eCmd_MetaDataTransmit), int(eCmd_UpdateDataTransmit),
                   int(eCmd_UpdateAreaStatus), int(eCmd_CompoundMetaDataTransmit), 15})
        QTest::addRow("parameter %d is not a parameter command", id) << false << id << QByteArray("00 00 01");
    for (int id : {-1, 0, int(eCmd_VersionNumber), int(eCmd_UpdateModeEntry), int(eCmd_UpdateAreaSetting),
                   int(eCmd_UpdateAreaStatus), int(eCmd_ChecksumNotify), int(eCmd_Restart), 15})
        QTest::addRow("bulk %d is not a bulk command", id) << true << id << QByteArray("01");
}

void TestCodecs::notSent()
{
    QFETCH(bool, bulk);
    QFETCH(int, cmdId);
    QFETCH(QByteArray, payload);
    RecordingSink sink;
    BulkDump bd(&sink);
    ParameterChange pc(&sink);
    // A refused send must not reach the sink at all, so returning false is not enough on its own.
    QVERIFY(!(bulk ? bd.send(cmdId, bytes(payload)) : pc.send(cmdId, bytes(payload))));
    QVERIFY(sink.sent.empty());
}

void TestCodecs::sendResultFollowsTheSink()
{
    RecordingSink sink;
    // A sink that refuses still receives the message: all three are recorded, and each send
    // returns the sink's false.
    sink.acceptSends = false;
    BulkDump bd(&sink);
    ParameterChange pc(&sink);
    QVERIFY(!pc.send(eCmd_VersionNumber));
    QVERIFY(!pc.sendRequest(bytes("02")));
    QVERIFY(!bd.sendDump(bytes("01")));
    QCOMPARE(int(sink.sent.size()), 3);

    sink.acceptSends = true;
    // Empty changes and requests stop in the codec, so the count stays at three.
    QVERIFY(!pc.sendChange({}));
    QVERIFY(!pc.sendRequest({}));
    QCOMPARE(int(sink.sent.size()), 3);

    // With no sink, sends fail instead of going anywhere.
    BulkDump orphanDump(nullptr);
    ParameterChange orphanChange(nullptr);
    QVERIFY(!orphanDump.sendDump(bytes("01")));
    QVERIFY(!orphanChange.send(eCmd_VersionNumber));
}

void TestCodecs::bulkPayloadLimit()
{
    RecordingSink sink;
    BulkDump bd(&sink);
    // The count holds the payload plus two in two seven-bit bytes, so it tops out at 16383. A
    // payload of 16381 is therefore the largest: 16382 would need a count of 16384 and is refused
    // unsent.
    QVERIFY(!bd.sendDump(std::vector<uchar>(16382, 0x01)));
    QVERIFY(sink.sent.empty());
    QVERIFY(bd.sendDump(std::vector<uchar>(16381, 0x01)));
    QCOMPARE(int(sink.sent.size()), 1);
    const std::vector<uchar>& m = sink.sent[0];
    // Eleven framing bytes surround the payload, and the count 16383 is written 7F 7F.
    QCOMPARE(int(m.size()), 16381 + 11);
    QCOMPARE(int(m[4]), 0x7F);
    QCOMPARE(int(m[5]), 0x7F);
    // Every byte between F0 and F7 stays below 80, whether it is header, count, data or checksum.
    for (size_t i = 1; i + 1 < m.size(); ++i)
        QVERIFY(m[i] < 0x80);
}

void TestCodecs::imageWorkedExamples()
{
    const ImageFixture image = ImageFixture::make();
#ifdef KX40T_IMAGE_PATH
    // When the build supplies the image, its own headers must have loaded. Either way the header
    // sizes below hold.
    QVERIFY2(image.fromImage, "the embedded update file could not be loaded");
#endif
    QCOMPARE(int(image.headers.at(0).size()), 148);
    QCOMPARE(int(image.headers.at(1).size()), 340);

    struct Example {
        int cmdId;
        std::vector<uchar> payload;
        int length;
        QByteArray countBytes;
    };
    // The data-block payload is type 05, then append16 of 1, then BOOT's first 4096-byte block
    // packed. Its total of 4692 bytes is checked after the loop.
    std::vector<uchar> block = packedPayload(0x05, {});
    append16(1, block);
    appendPacked(image.firstBlock.data(), int(image.firstBlock.size()), block);
    // Message length minus the 11 framing bytes gives the payload, and the count bytes hold that
    // plus two. For example, 188 − 11 + 2 = 179 = 1 × 128 + 51, hence 01 33. Likewise 4692 + 2 =
    // 4694 = 36 × 128 + 86, hence 24 56.
    const std::vector<Example> examples{
        {eCmd_MetaDataTransmit, packedPayload(0x01, {image.headers[0]}), 188, "01 33"},
        {eCmd_MetaDataTransmit, packedPayload(0x01, {image.headers[1]}), 404, "03 0B"},
        {eCmd_CompoundMetaDataTransmit, packedPayload(0x03, image.headers), 580, "04 3B"},
        {eCmd_UpdateDataTransmit, block, 4703, "24 56"},
    };
    RecordingSink sink;
    BulkDump bd(&sink);
    for (const Example& e : examples) {
        QVERIFY(bd.send(e.cmdId, e.payload));
        const std::vector<uchar>& m = sink.sent.back();
        QCOMPARE(int(m.size()), e.length);
        QCOMPARE(hexOf(&m[4], 2), e.countBytes);
        QCOMPARE(int(m.back()), 0xF7);
        // The checksum is recomputed with checksum7 over index 7 up to the byte just before it.
        QCOMPARE(m[m.size() - 2], checksum7(m, 7, int(m.size()) - 3));
    }
    QCOMPARE(int(block.size()), 4692);
}

void TestCodecs::receive_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("cmdId");   // eCmd_None: refused

    // The command bytes a received parameter message may carry. 00, 08, 0B and 7F map to no
    // command and are refused.
    const struct {
        const char* byte;
        int cmdId;
    } commandBytes[] = {{"01", eCmd_ModelName}, {"02", eCmd_VersionNumber}, {"03", eCmd_UpdateAreaSetting},
                        {"04", eCmd_UpdateAreaStatus}, {"05", eCmd_SectorErase}, {"06", eCmd_SectorUpdate},
                        {"07", eCmd_SectorEraseAndUpdate}, {"09", eCmd_ChecksumNotify}, {"0A", eCmd_UpdateModeEntry},
                        {"00", eCmd_None}, {"08", eCmd_None}, {"0B", eCmd_None}, {"7F", eCmd_None}};
    // Each command byte is tried as a change (byte 2 = 10) and as a request (byte 2 = 3F), and
    // both must give the same command.
    for (const auto& c : commandBytes) {
        QTest::addRow("change, command byte %s", c.byte)
            << QByteArray("F0 id 10 3E 14 00 70 ") + c.byte + " 00 F7" << c.cmdId;
        QTest::addRow("request, command byte %s", c.byte)
            << QByteArray("F0 id 3F 3E 14 00 70 ") + c.byte + " 00 F7" << c.cmdId;
    }
    // Parameter bytes 5 and 6 are not checked. Eight bytes are enough even without a closing F7,
    // while seven are refused.
    QTest::newRow("parameter bytes 5 and 6 not examined") << QByteArray("F0 id 10 3E 14 7F 7F 09 00 F7")
                                                          << int(eCmd_ChecksumNotify);
    QTest::newRow("8-byte parameter message") << QByteArray("F0 id 10 3E 14 00 70 09") << int(eCmd_ChecksumNotify);
    QTest::newRow("7-byte parameter message") << QByteArray("F0 id 10 3E 14 00 F7") << int(eCmd_None);

    // Received bulk types are 02, 04 and 06, one above the types sent. 01, 03, 05 and the other
    // types below are refused.
    QTest::newRow("bulk type 02") << QByteArray("F0 id 00 3E 00 04 14 00 70 02 00 0E F7") << int(eCmd_MetaDataTransmit);
    QTest::newRow("bulk type 04") << QByteArray("F0 id 00 3E 00 04 14 00 70 04 00 0C F7")
                                  << int(eCmd_CompoundMetaDataTransmit);
    QTest::newRow("bulk type 06") << QByteArray("F0 id 00 3E 00 07 14 00 70 06 00 00 00 01 09 F7")
                                  << int(eCmd_UpdateDataTransmit);
    // Only the high nibble of byte 2 is looked at, and neither the count nor the checksum is
    // verified.
    QTest::newRow("bulk low nibble ignored") << QByteArray("F0 id 0F 3E 00 04 14 00 70 02 00 0E F7")
                                             << int(eCmd_MetaDataTransmit);
    QTest::newRow("bulk wrong count and checksum accepted") << QByteArray("F0 id 00 3E 7F 7F 14 00 70 02 00 55 F7")
                                                            << int(eCmd_MetaDataTransmit);
    // With byte 2 = 20 the count bytes are absent, and 14 00 70 follows 3E directly.
    QTest::newRow("bulk form without count") << QByteArray("F0 id 20 3E 14 00 70 06 00 00 00 F7")
                                             << int(eCmd_UpdateDataTransmit);
    // A bulk reply needs ten bytes at least, which is enough to reach its type byte. Nine bytes
    // are refused.
    QTest::newRow("10-byte bulk") << QByteArray("F0 id 00 3E 00 04 14 00 70 02") << int(eCmd_MetaDataTransmit);
    QTest::newRow("9-byte bulk") << QByteArray("F0 id 00 3E 00 04 14 00 70") << int(eCmd_None);
    for (const char* type : {"00", "01", "03", "05", "07", "7F"})
        QTest::addRow("bulk type %s", type) << QByteArray("F0 id 00 3E 00 04 14 00 70 ") + type + " 00 00 F7"
                                            << int(eCmd_None);
    // Byte 3 must be 3E, 14 00 70 must follow, and high nibble 4 is refused in either shape. The
    // message must also start with F0 and the manufacturer id.
    QTest::newRow("bulk byte 3 not 3E") << QByteArray("F0 id 00 3D 00 04 14 00 70 02 00 0E F7") << int(eCmd_None);
    QTest::newRow("bulk without 14 00 70") << QByteArray("F0 id 00 3E 00 04 14 01 70 02 00 0E F7") << int(eCmd_None);
    QTest::newRow("byte 2 is 40") << QByteArray("F0 id 40 3E 00 04 14 00 70 02 00 0E F7") << int(eCmd_None);
    QTest::newRow("byte 2 is 40, parameter shape") << QByteArray("F0 id 40 3E 14 00 70 09 00 F7") << int(eCmd_None);
    QTest::newRow("wrong manufacturer, parameter") << QByteArray("F0 7C 10 3E 14 00 70 09 00 F7") << int(eCmd_None);
    QTest::newRow("wrong manufacturer, bulk") << QByteArray("F0 7C 00 3E 00 04 14 00 70 02 00 0E F7") << int(eCmd_None);
    QTest::newRow("no F0") << QByteArray("F1 id 10 3E 14 00 70 09 00 F7") << int(eCmd_None);
}

void TestCodecs::receive()
{
    QFETCH(QByteArray, message);
    QFETCH(int, cmdId);
    const std::vector<uchar> m = bytes(message);
    RecordingSink sink;
    ParameterChange pc(&sink);
    BulkDump bd(&sink);

    // The routing result must match the expected command. An accepted reply reaches the sink
    // whole, framing included, under its command id.
    QCOMPARE(dispatch(pc, bd, m), cmdId != eCmd_None);
    if (cmdId == eCmd_None) {
        QVERIFY(sink.replies.empty());
    } else {
        QCOMPARE(int(sink.replies.size()), 1);
        QCOMPARE(sink.replies[0].cmdId, cmdId);
        QCOMPARE(hexOf(sink.replies[0].bytes), hexOf(m));
    }
    // Handed straight to either codec, whatever the routing, the result is the same.
    sink.replies.clear();
    // Delivered directly, without routing, exactly one codec accepts each accepted row and neither
    // accepts a refused one. Receiving never sends anything.
    const bool byParameter = pc.receive(m.data(), int(m.size()));
    const bool byBulk = bd.receive(m.data(), int(m.size()));
    QCOMPARE(byParameter || byBulk, cmdId != eCmd_None);
    QVERIFY(!(byParameter && byBulk));
    QVERIFY(sink.sent.empty());
}

void TestCodecs::receiveTracesOnlyPastTheBulkLengthTest()
{
    RecordingSink sink;
    ParameterChange pc(&sink);
    BulkDump bd(&sink);
    // A bulk message too short to hold its type byte is refused before anything is traced.
    const std::vector<uchar> shortBulk = bytes("F0 id 00 3E 00 04 14 00 70");
    QVERIFY(!bd.receive(shortBulk.data(), int(shortBulk.size())));
    QVERIFY(g_debug.isEmpty());

    // A parameter message that passes the length test is traced even though its command byte 08 is
    // then refused.
    const std::vector<uchar> refused = bytes("F0 id 10 3E 14 00 70 08 00 F7");
    QVERIFY(!pc.receive(refused.data(), int(refused.size())));
    // The trace writes every byte in upper-case hex followed by a space, the manufacturer id
    // included.
    QCOMPARE(g_debug, QStringList{QStringLiteral("  RX: F0 7D 10 3E 14 00 70 08 00 F7 ")});

    g_debug.clear();
    const std::vector<uchar> reply = bytes("F0 id 00 3E 00 04 14 00 70 02 00 0E F7");
    QVERIFY(bd.receive(reply.data(), int(reply.size())));
    QCOMPARE(g_debug, QStringList{QStringLiteral("  RX: F0 7D 00 3E 00 04 14 00 70 02 00 0E F7 ")});
}

void TestCodecs::receiveWithoutManager()
{
    ParameterChange pc(nullptr);
    BulkDump bd(nullptr);
    const std::vector<uchar> parameter = bytes("F0 id 10 3E 14 00 70 09 00 F7");
    const std::vector<uchar> bulk = bytes("F0 id 00 3E 00 04 14 00 70 02 00 0E F7");
    // Without a sink, even well-formed replies are refused.
    QVERIFY(!pc.receive(parameter.data(), int(parameter.size())));
    QVERIFY(!bd.receive(bulk.data(), int(bulk.size())));
    RecordingSink sink;
    ParameterChange pc2(&sink);
    BulkDump bd2(&sink);
    // A null buffer or a negative length is refused before anything reaches the sink.
    QVERIFY(!pc2.receive(nullptr, 10));
    QVERIFY(!bd2.receive(nullptr, 13));
    QVERIFY(!pc2.receive(parameter.data(), -10));
    QVERIFY(!bd2.receive(bulk.data(), -13));
    QVERIFY(sink.replies.empty());
}

QTEST_GUILESS_MAIN(TestCodecs)
#include "tst_Codecs.moc"
