// The device's end of the wire: every request the codecs build parses back to its fields,
// malformed requests are refused with a reason, and every reply built is recognised and decoded.
#include <QRandomGenerator>
#include <QtTest>

#include "ImageFixture.h"
#include "MessageBytes.h"
#include "RecordingSink.h"
#include "messages/BulkDump.h"
#include "messages/DeviceProtocol.h"
#include "messages/MessageLayout.h"
#include "messages/ParameterChange.h"
#include "messages/SysexCodec.h"

namespace {

// Message handler for the whole run. Debug output is dropped silently, but any other message type
// prints its text and aborts the process. A codec that logs a warning on a path the tests reach
// therefore fails the run instead of passing quietly. Info messages abort too.
void quietTrace(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg) {
        fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        abort();
    }
}

// Runs the payload through frameBulkDump into a fresh vector and returns only what that call
// wrote, so callers can check the result for emptiness.
std::vector<uchar> bulkMessage(const std::vector<uchar>& payload)
{
    std::vector<uchar> m;
    frameBulkDump(payload, &m);
    return m;
}

// The type byte comes first, then each part is packed by appendPacked in the given order with
// nothing between parts. An empty parts list yields the type byte alone, as in the "none selected"
// row.
std::vector<uchar> packedPayload(uchar type, const std::vector<std::vector<uchar>>& parts)
{
    std::vector<uchar> payload{type};
    for (const std::vector<uchar>& part : parts)
        appendPacked(part.data(), int(part.size()), payload);
    return payload;
}

// Data-transmit payload: type 0x05, then the block number as a 16-bit field via append16, then the
// block bytes packed.
std::vector<uchar> blockPayload(quint16 blockNumber, const std::vector<uchar>& data)
{
    std::vector<uchar> payload{0x05};
    append16(blockNumber, payload);
    appendPacked(data.data(), int(data.size()), payload);
    return payload;
}

// The receive path's routing, as the engine's receive thread does it.
bool dispatch(ParameterChange& pc, BulkDump& bd, const std::vector<uchar>& m)
{
    // Anything shorter than two bytes, not opening with F0, or carrying another manufacturer byte
    // is not routed at all. This happens before isParameterMessage looks at the message type.
    if (m.size() < 2 || m[0] != 0xF0 || m[1] != MANUFACTURER_ID)
        return false;
    // isParameterMessage alone decides which codec gets the bytes; everything it rejects goes to
    // the bulk codec.
    return isParameterMessage(m.data(), int(m.size())) ? pc.receive(m.data(), int(m.size()))
                                                        : bd.receive(m.data(), int(m.size()));
}

} // namespace

// Test object whose slots Qt runs in declaration order. The image fixture is built once, when the
// object is constructed, and every test reads the same headers and first block from it.
class TestDeviceProtocol : public QObject {
    Q_OBJECT
private slots:
    // Runs before every other slot, so the abort-on-warning handler is in place for all of them.
    // When the embedded image path is compiled in, the fixture must have come from the image. In
    // every build the fixture must hold exactly two area headers, because the tests index them at
    // 0 and 1.
    void initTestCase()
    {
        qInstallMessageHandler(quietTrace);
#ifdef KX40T_IMAGE_PATH
        QVERIFY2(m_image.fromImage, "the embedded update file could not be loaded");
#endif
        QCOMPARE(int(m_image.headers.size()), 2);
    }
    void requestsParseBack();
    void blockLengths_data();
    void blockLengths();
    void refusesMalformedRequests_data();
    void refusesMalformedRequests();
    void refusesBadAreaHeaders();
    void damagedRequestsStayInside();
    void repliesAreRecognisedAndDecoded();
    void replyBuildersRefuse();

private:
    // Shared read-only by all tests; tests that alter a header work on a copy.
    ImageFixture m_image = ImageFixture::make();
};

// Each row is sent through the codec its bulk flag selects, into a fresh RecordingSink, and
// exactly one message must come out. parseRequest must then recover every field. Fields a row does
// not set keep ParsedRequest's defaults, so comparing all of them also proves the parser writes
// nothing it was not sent.
void TestDeviceProtocol::requestsParseBack()
{
    struct Row {
        const char* name;
        bool bulk;
        int cmdId;
        std::vector<uchar> payload;
        ParsedRequest expected;
    };
    const std::vector<uchar>& boot = m_image.headers.at(0);
    const std::vector<uchar>& main = m_image.headers.at(1);
    // Starts from a default ParsedRequest and applies the row's filler, so each row names only the
    // fields its command carries.
    auto fields = [](auto fill) {
        ParsedRequest r;
        fill(r);
        return r;
    };
    // Order on the wire: 16-bit sector, 32-bit size, 8-bit checksum.
    auto areaSetting = [](quint32 sector, quint32 size, quint32 checksum) {
        std::vector<uchar> p;
        append16(sector, p);
        append32(size, p);
        append8(checksum, p);
        return p;
    };
    auto sectorOnly = [](quint32 sector) {
        std::vector<uchar> p;
        append16(sector, p);
        return p;
    };
    // A 0x00 byte precedes the sum. The refused row "checksum notification, sub-command 01" shows
    // that this byte must be zero.
    auto checksum = [](quint32 sum) {
        std::vector<uchar> p{0x00};
        append8(sum, p);
        return p;
    };
    // 904 is not a multiple of seven, so this block ends in a partly used group. Packed, it fills
    // 130 groups holding 910 byte slots, and only the expected length tells the parser to keep
    // 904.
    const std::vector<uchar> shortBlock(m_image.firstBlock.begin(), m_image.firstBlock.begin() + 904);

    // The "largest values" rows and sector 0xC000 set the top bits of each field, so any narrowing
    // or sign error during the parse shows up as a mismatch.
    const std::vector<Row> rows{
        {"version number", false, eCmd_VersionNumber, {}, {}},
        {"update-mode entry", false, eCmd_UpdateModeEntry, {}, {}},
        {"model name", false, eCmd_ModelName, {}, {}},
        {"restart", false, eCmd_Restart, {}, {}},
        {"area setting", false, eCmd_UpdateAreaSetting, areaSetting(5, 8192, 0xBC),
         fields([](ParsedRequest& r) { r.sectorNumber = 5; r.size = 8192; r.checksum = 0xBC; })},
        {"area setting, largest values", false, eCmd_UpdateAreaSetting, areaSetting(0xFFFF, 0xFFFFFFFF, 0xFF),
         fields([](ParsedRequest& r) { r.sectorNumber = 0xFFFF; r.size = 0xFFFFFFFF; r.checksum = 0xFF; })},
        {"erase and update", false, eCmd_SectorEraseAndUpdate, sectorOnly(19),
         fields([](ParsedRequest& r) { r.sectorNumber = 19; })},
        {"erase", false, eCmd_SectorErase, sectorOnly(4), fields([](ParsedRequest& r) { r.sectorNumber = 4; })},
        {"update", false, eCmd_SectorUpdate, sectorOnly(0xC000),
         fields([](ParsedRequest& r) { r.sectorNumber = 0xC000; })},
        {"checksum notification", false, eCmd_ChecksumNotify, checksum(0x5A),
         fields([](ParsedRequest& r) { r.areaChecksum = 0x5A; })},
        {"checksum notification FF", false, eCmd_ChecksumNotify, checksum(0xFF),
         fields([](ParsedRequest& r) { r.areaChecksum = 0xFF; })},
        {"metadata BOOT", true, eCmd_MetaDataTransmit, packedPayload(0x01, {boot}),
         fields([&](ParsedRequest& r) { r.areaHeaders = {boot}; })},
        {"metadata MAIN", true, eCmd_MetaDataTransmit, packedPayload(0x01, {main}),
         fields([&](ParsedRequest& r) { r.areaHeaders = {main}; })},
        {"compound metadata, both", true, eCmd_CompoundMetaDataTransmit, packedPayload(0x03, {boot, main}),
         fields([&](ParsedRequest& r) { r.areaHeaders = {boot, main}; })},
        {"compound metadata, MAIN only", true, eCmd_CompoundMetaDataTransmit, packedPayload(0x03, {main}),
         fields([&](ParsedRequest& r) { r.areaHeaders = {main}; })},
        {"compound metadata, none selected", true, eCmd_CompoundMetaDataTransmit, packedPayload(0x03, {}), {}},
        {"full data block", true, eCmd_UpdateDataTransmit, blockPayload(1, m_image.firstBlock),
         fields([&](ParsedRequest& r) { r.blockNumber = 1; r.blockData = m_image.firstBlock; })},
        {"short last block", true, eCmd_UpdateDataTransmit, blockPayload(0xFFFF, shortBlock),
         fields([&](ParsedRequest& r) { r.blockNumber = 0xFFFF; r.blockData = shortBlock; })},
    };

    for (const Row& row : rows) {
        RecordingSink sink;
        BulkDump bd(&sink);
        ParameterChange pc(&sink);
        // send must accept the row; the row name is the failure text.
        QVERIFY2(row.bulk ? bd.send(row.cmdId, row.payload) : pc.send(row.cmdId, row.payload), row.name);
        QCOMPARE(int(sink.sent.size()), 1);
        const std::vector<uchar>& m = sink.sent[0];

        ParsedRequest got;
        QString error;
        // Only data blocks get an expected length, the length the row itself carries. -1 elsewhere
        // means none is given. Without it the short block would come back as 910 bytes, padding
        // included.
        const int expectedBlock = row.cmdId == eCmd_UpdateDataTransmit ? int(row.expected.blockData.size()) : -1;
        QVERIFY2(parseRequest(m.data(), int(m.size()), &got, &error, expectedBlock),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row.name), error)));
        QCOMPARE(got.cmdId, row.cmdId);
        QCOMPARE(got.sectorNumber, row.expected.sectorNumber);
        QCOMPARE(got.size, row.expected.size);
        QCOMPARE(got.checksum, row.expected.checksum);
        QCOMPARE(got.areaChecksum, row.expected.areaChecksum);
        QCOMPARE(got.blockNumber, row.expected.blockNumber);
        // Compared as hex text, so a mismatch prints both byte strings.
        QCOMPARE(hexOf(got.blockData), hexOf(row.expected.blockData));
        QCOMPARE(int(got.areaHeaders.size()), int(row.expected.areaHeaders.size()));
        for (size_t i = 0; i < got.areaHeaders.size(); ++i)
            QCOMPARE(hexOf(got.areaHeaders[i]), hexOf(row.expected.areaHeaders[i]));
    }
}

// Packing works in groups of seven data bytes. The length a block parses to depends on the group
// count and, when given, the expected length.
void TestDeviceProtocol::blockLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expectedLength");   // what the device asks for; -1: not given
    QTest::addColumn<int>("result");           // bytes out, -1: refused
    // With no expected length, 4096 bytes need 586 groups, and 586 × 7 = 4102 bytes come back, the
    // last six being padding.
    QTest::newRow("4096, not given: whole groups") << 4096 << -1 << 4102;
    QTest::newRow("4096 as expected") << 4096 << 4096 << 4096;
    QTest::newRow("904 as expected") << 904 << 904 << 904;
    QTest::newRow("7 as expected") << 7 << 7 << 7;
    // The device cannot tell a zero data byte from zero padding inside the last group.
    QTest::newRow("905 expected from 904's groups") << 904 << 905 << 905;
    // 4095 bytes pack into 585 groups, one fewer than the 586 that 4096 needs.
    QTest::newRow("4096 expected, 4095 sent: a group less") << 4095 << 4096 << -1;
    // 4097 bytes still fit in 586 groups, the same count as 4096. The 4097th byte is 0xFF, though,
    // in a slot that must be zero padding.
    QTest::newRow("4096 expected, 4097 sent: data in the padding") << 4097 << 4096 << -1;
    QTest::newRow("4096 expected, 4098 sent") << 4098 << 4096 << -1;
    // Even a well-formed block is refused when the expected length is zero.
    QTest::newRow("0 expected") << 7 << 0 << -1;
}

// Frames a block of all-0xFF bytes and parses it with the row's expected length. A refusal must
// come with a reason and leave cmdId at eCmd_None. An accepted block must have the row's length,
// start with the sent bytes, and hold only zeros after them.
void TestDeviceProtocol::blockLengths()
{
    QFETCH(int, length);
    QFETCH(int, expectedLength);
    QFETCH(int, result);
    // All 0xFF, so that a byte beyond the block is never mistaken for zero padding.
    const std::vector<uchar> data(static_cast<size_t>(length), 0xFF);
    const std::vector<uchar> m = bulkMessage(blockPayload(3, data));
    ParsedRequest got;
    QString error;
    const bool ok = parseRequest(m.data(), int(m.size()), &got, &error, expectedLength);
    if (result < 0) {
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QCOMPARE(got.cmdId, int(eCmd_None));
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(int(got.blockData.size()), result);
    QVERIFY(std::equal(data.begin(), data.end(), got.blockData.begin()));
    // Covers the padding in the first row and, in the 905 row, the single extra byte taken from
    // the padding.
    QVERIFY(std::all_of(got.blockData.begin() + length, got.blockData.end(), [](uchar b) { return b == 0; }));
}

// With frame false, the text is the whole message as written. With frame true, it is a bulk
// payload framed by bulkMessage, so only the payload content is at fault.
void TestDeviceProtocol::refusesMalformedRequests_data()
{
    QTest::addColumn<bool>("frame");        // true: the bytes are a bulk payload, framed correctly
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << false << QByteArray("");
    QTest::newRow("8 bytes") << false << QByteArray("F0 id 30 3E 14 00 70 F7");
    QTest::newRow("no F0") << false << QByteArray("F1 id 30 3E 14 00 70 02 F7");
    QTest::newRow("no F7") << false << QByteArray("F0 id 30 3E 14 00 70 02 00");
    QTest::newRow("wrong manufacturer") << false << QByteArray("F0 7C 30 3E 14 00 70 02 F7");
    QTest::newRow("8-bit byte inside") << false << QByteArray("F0 id 30 3E 14 00 70 07 00 80 04 F7");
    QTest::newRow("F7 inside") << false << QByteArray("F0 id 30 3E 14 00 70 07 00 F7 04 F7");
    QTest::newRow("byte 3 not 3E") << false << QByteArray("F0 id 30 3F 14 00 70 02 F7");
    QTest::newRow("kind 40") << false << QByteArray("F0 id 40 3E 14 00 70 02 F7");
    QTest::newRow("kind 20") << false << QByteArray("F0 id 20 3E 14 00 70 01 00 00 F7");
    QTest::newRow("parameter without 14 00 70") << false << QByteArray("F0 id 30 3E 14 00 71 02 F7");
    QTest::newRow("command byte 00") << false << QByteArray("F0 id 30 3E 14 00 70 00 F7");
    QTest::newRow("command byte 04 (device's own)") << false << QByteArray("F0 id 30 3E 14 00 70 04 F7");
    QTest::newRow("command byte 09 (a reply)") << false << QByteArray("F0 id 10 3E 14 00 70 09 00 00 5A F7");
    QTest::newRow("command byte 0B") << false << QByteArray("F0 id 30 3E 14 00 70 0B F7");
    QTest::newRow("version number as a change") << false << QByteArray("F0 id 10 3E 14 00 70 02 F7");
    QTest::newRow("checksum notification as a request") << false << QByteArray("F0 id 30 3E 14 00 70 08 00 00 5A F7");
    QTest::newRow("version number, 10 bytes") << false << QByteArray("F0 id 30 3E 14 00 70 02 00 F7");
    QTest::newRow("mode without sub-command") << false << QByteArray("F0 id 30 3E 14 00 70 0A F7");
    QTest::newRow("mode 03") << false << QByteArray("F0 id 30 3E 14 00 70 0A 03 F7");
    QTest::newRow("area setting, 18 bytes") << false << QByteArray("F0 id 30 3E 14 00 70 03 00 00 05 00 00 00 40 00 01 F7");
    QTest::newRow("area setting, 20 bytes")
        << false << QByteArray("F0 id 30 3E 14 00 70 03 00 00 05 00 00 00 40 00 01 3C 00 F7");
    QTest::newRow("area setting, sector above 16 bits")
        << false << QByteArray("F0 id 30 3E 14 00 70 03 04 00 05 00 00 00 40 00 01 3C F7");
    QTest::newRow("area setting, size above 32 bits")
        << false << QByteArray("F0 id 30 3E 14 00 70 03 00 00 05 10 00 00 40 00 01 3C F7");
    QTest::newRow("area setting, checksum above 8 bits")
        << false << QByteArray("F0 id 30 3E 14 00 70 03 00 00 05 00 00 00 40 00 02 3C F7");
    QTest::newRow("erase, 11 bytes") << false << QByteArray("F0 id 30 3E 14 00 70 05 00 04 F7");
    QTest::newRow("update, 13 bytes") << false << QByteArray("F0 id 30 3E 14 00 70 06 00 00 04 00 F7");
    QTest::newRow("checksum notification, sub-command 01") << false << QByteArray("F0 id 10 3E 14 00 70 08 01 00 5A F7");
    QTest::newRow("checksum notification, 11 bytes") << false << QByteArray("F0 id 10 3E 14 00 70 08 00 5A F7");

    // These bulk messages are written by hand so the count and checksum can be wrong. Framing
    // through bulkMessage would set them correctly.
    QTest::newRow("bulk, count too low") << false << QByteArray("F0 id 00 3E 00 03 14 00 70 05 00 00 01 F7");
    QTest::newRow("bulk, wrong checksum")
        << false << QByteArray("F0 id 00 3E 00 0E 14 00 70 05 00 00 01 01 02 7F 00 00 00 00 50 39 F7");
    QTest::newRow("bulk, 11 bytes") << false << QByteArray("F0 id 00 3E 00 02 14 00 70 10 F7");
    QTest::newRow("bulk without 14 00 70") << false << QByteArray("F0 id 00 3E 00 03 14 01 70 01 0E F7");
    // From here on the framing is correct and only the payload is wrong.
    QTest::newRow("bulk type 02 (a reply)") << true << QByteArray("02 00");
    QTest::newRow("bulk type 07") << true << QByteArray("07 00 00 01 01 02 7F 00 00 00 00 50");
    QTest::newRow("metadata without header") << true << QByteArray("01");
    QTest::newRow("block number 0") << true << QByteArray("05 00 00 00 01 02 7F 00 00 00 00 50");
    QTest::newRow("block number above 16 bits") << true << QByteArray("05 04 00 01 01 02 7F 00 00 00 00 50");
    QTest::newRow("block number cut short") << true << QByteArray("05 00 01");
    QTest::newRow("block without data") << true << QByteArray("05 00 00 01");
    QTest::newRow("block data not whole groups") << true << QByteArray("05 00 00 01 01 02 7F 00 00 00 00");
}

// Each row must be refused with a non-empty reason, and the output must be reset. The copy into an
// exact-size buffer ensures a read past the end touches memory outside the allocation.
void TestDeviceProtocol::refusesMalformedRequests()
{
    QFETCH(bool, frame);
    QFETCH(QByteArray, bytes);
    // Qualified as ::bytes because the local QByteArray named bytes hides the helper.
    const std::vector<uchar> m = frame ? bulkMessage(::bytes(bytes)) : ::bytes(bytes);
    // An exact-size copy, so that reading one byte too far is caught by the sanitizer.
    std::unique_ptr<uchar[]> exact(new uchar[m.size()]);
    // The vector may hold spare capacity past size(), which would hide an over-read; the plain
    // array does not.
    std::copy(m.begin(), m.end(), exact.get());
    ParsedRequest got;
    // Preset to non-default values, so the test proves a refused parse clears cmdId and
    // sectorNumber rather than leaving stale values behind.
    got.cmdId = eCmd_Restart;
    got.sectorNumber = 9;
    QString error;
    QVERIFY(!parseRequest(exact.get(), int(m.size()), &got, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(got.cmdId, int(eCmd_None));
    QCOMPARE(int(got.sectorNumber), 0);
}

// Each row starts from the real boot header and alters one thing: the 4-byte little-endian length
// at offset 0, the 2-byte sector count at offset 80, or the packing around it. Every row must be
// refused with a reason and leave no area header in the result.
void TestDeviceProtocol::refusesBadAreaHeaders()
{
    const std::vector<uchar>& boot = m_image.headers.at(0);
    auto withLength = [&](quint32 headerLength) {
        std::vector<uchar> h = boot;
        ImageFixture::putLE(h, 0, headerLength, 4);
        return h;
    };
    auto withSectorCount = [&](quint32 count) {
        std::vector<uchar> h = boot;
        ImageFixture::putLE(h, 80, count, 2);
        return h;
    };
    // Setting a bit in the last packed byte puts data where the packing leaves an unused bit.
    std::vector<uchar> paddingSet = packedPayload(0x01, {boot});
    paddingSet.back() |= 0x01;   // 148 = 21 groups + 1 byte: the collector's unused bit 0
    // Dropping the final 8 bytes removes one packed group of the MAIN header, so the second header
    // ends early.
    std::vector<uchar> truncated = packedPayload(0x03, {boot, m_image.headers.at(1)});
    truncated.resize(truncated.size() - 8);
    // Eight zero bytes make one more packed group after a complete single header.
    std::vector<uchar> extraGroup = packedPayload(0x01, {boot});
    extraGroup.insert(extraGroup.end(), 8, 0x00);

    const struct {
        const char* name;
        std::vector<uchar> payload;
    } rows[] = {
        {"header length below 84", packedPayload(0x01, {withLength(83)})},
        {"header length disagrees with sector count", packedPayload(0x01, {withLength(100)})},
        {"sector count disagrees with header length", packedPayload(0x01, {withSectorCount(5)})},
        {"sector count 0x8000", packedPayload(0x01, {withSectorCount(0x8000)})},
        {"header length past the message", packedPayload(0x01, {withLength(155)})},
        {"header length 0xFFFFFFFF", packedPayload(0x01, {withLength(0xFFFFFFFF)})},
        {"header length 0x7FFFFFFF", packedPayload(0x01, {withLength(0x7FFFFFFF)})},
        {"packing padding set", paddingSet},
        {"metadata with a group after the header", extraGroup},
        {"compound, second header cut short", truncated},
        {"compound, a stray group after the headers", [&] {
             // After a complete header comes a full 8-byte group that does not make up a valid
             // second header.
             std::vector<uchar> p = packedPayload(0x03, {boot});
             p.insert(p.end(), {0x10, 0, 0, 0, 0, 0, 0, 0});
             return p;
         }()},
        {"compound, fewer than 8 bytes left", [&] {
             // After a complete header, only 3 bytes remain, too few for a group.
             std::vector<uchar> p = packedPayload(0x03, {boot});
             p.insert(p.end(), {0x54, 0x01, 0x00});
             return p;
         }()},
    };
    // Each payload is framed first. The non-empty check ensures the refusal comes from
    // parseRequest and not from a failed frame.
    for (const auto& row : rows) {
        const std::vector<uchar> m = bulkMessage(row.payload);
        QVERIFY2(!m.empty(), row.name);
        ParsedRequest got;
        QString error;
        QVERIFY2(!parseRequest(m.data(), int(m.size()), &got, &error), row.name);
        QVERIFY2(!error.isEmpty(), row.name);
        QVERIFY(got.areaHeaders.empty());
    }
}

// Every prefix of each request, from 0 bytes to its full length, is parsed in four variants: the
// plain cut; the cut with its last byte replaced by F7 so it looks terminated; and two variants
// with one random byte overwritten. Each variant is parsed with and without an expected block
// length of 100. Results are ignored. The test fails only if a parse crashes, reads outside its
// exact-size buffer, or logs something quietTrace aborts on.
void TestDeviceProtocol::damagedRequestsStayInside()
{
    // Cut and corrupted versions of real requests, each in a buffer of exactly its length.
    const std::vector<std::vector<uchar>> requests{
        bulkMessage(packedPayload(0x03, m_image.headers)),
        bulkMessage(packedPayload(0x01, {m_image.headers.at(0)})),
        bulkMessage(blockPayload(2, std::vector<uchar>(100, 0xA5))),
        bytes("F0 id 30 3E 14 00 70 03 00 00 05 00 00 00 40 00 01 3C F7"),
        bytes("F0 id 10 3E 14 00 70 08 00 00 5A F7"),
    };
    // A fixed seed makes the random overwrites the same on every run, so a failure can be
    // replayed.
    QRandomGenerator gen(99);
    for (const std::vector<uchar>& request : requests) {
        const int n = int(request.size());
        for (int cut = 0; cut <= n; ++cut) {
            for (int variant = 0; variant < 4; ++variant) {
                // For cut 0 the array has zero length, and nothing is copied into it.
                std::unique_ptr<uchar[]> m(new uchar[size_t(cut)]);
                std::copy(request.begin(), request.begin() + cut, m.get());
                if (variant == 1 && cut > 0)
                    m[size_t(cut - 1)] = 0xF7;
                // bounded(cut) picks an index in [0, cut), so the overwrite stays inside the
                // buffer. The overwrite is skipped until the prefix is longer than two bytes.
                if (variant >= 2 && cut > 2)
                    m[size_t(gen.bounded(cut))] = uchar(gen.bounded(256));
                ParsedRequest got;
                parseRequest(m.get(), cut, &got, nullptr);
                parseRequest(m.get(), cut, &got, nullptr, 100);
            }
        }
        ParsedRequest got;
        // A negative length, a null buffer and a null result are each refused outright. These
        // calls use the three-argument form.
        QVERIFY(!parseRequest(request.data(), -n, &got));
        QVERIFY(!parseRequest(nullptr, n, &got));
        QVERIFY(!parseRequest(request.data(), n, nullptr));
    }
}

// Every reply builder is run for statuses 0, 1 and 0x7F. Each message must have its listed length,
// start with F0, end with F7, and keep every inner byte below 0x80. Bulk-kind replies must also
// carry a correct count and checksum. The message must then route through dispatch to the codec
// that records it under the right command, and decodeReply must call it well formed with the same
// status.
void TestDeviceProtocol::repliesAreRecognisedAndDecoded()
{
    struct Row {
        const char* name;
        std::vector<uchar> message;
        int cmdId;
        int length;
        quint8 status;
    };
    // The trailing space in "V2.00 " and the eight-character version must both survive decoding
    // unchanged, since they are compared exactly below.
    const QList<VersionRecord> records{{QStringLiteral("BOOT"), QStringLiteral("V2.00 ")},
                                       {QStringLiteral("MAIN"), QStringLiteral("ABCDEFGH")}};
    std::vector<Row> rows;
    // 0x7F is the largest status a 7-bit byte can carry; replyBuildersRefuse shows 0x80 is
    // refused.
    for (quint8 status : {quint8(0), quint8(1), quint8(0x7F)}) {
        rows.push_back({"model name", buildModelNameReply(status, "KX40"), eCmd_ModelName, 26, status});
        rows.push_back({"version, two areas", buildVersionNumberReply(status, records), eCmd_VersionNumber, 42, status});
        rows.push_back({"update-mode entry", buildUpdateModeEntryReply(status), eCmd_UpdateModeEntry, 11, status});
        rows.push_back({"area setting", buildSectorReply(eCmd_UpdateAreaSetting, status, 5), eCmd_UpdateAreaSetting,
                        13, status});
        rows.push_back({"erase and update", buildSectorReply(eCmd_SectorEraseAndUpdate, status, 19),
                        eCmd_SectorEraseAndUpdate, 13, status});
        rows.push_back({"erase", buildSectorReply(eCmd_SectorErase, status, 4), eCmd_SectorErase, 13, status});
        rows.push_back({"update", buildSectorReply(eCmd_SectorUpdate, status, 0xFFFF), eCmd_SectorUpdate, 13, status});
        rows.push_back({"checksum", buildChecksumNotifyReply(status), eCmd_ChecksumNotify, 10, status});
        rows.push_back({"area status", buildUpdateAreaStatusReply(status, 5, 8192, 0xBC), eCmd_UpdateAreaStatus, 20,
                        status});
        rows.push_back({"metadata", buildMetaDataReply(eCmd_MetaDataTransmit, status), eCmd_MetaDataTransmit, 13,
                        status});
        rows.push_back({"compound metadata", buildMetaDataReply(eCmd_CompoundMetaDataTransmit, status),
                        eCmd_CompoundMetaDataTransmit, 13, status});
        rows.push_back({"data", buildUpdateDataReply(status, 272), eCmd_UpdateDataTransmit, 16, status});
    }
    for (const Row& row : rows) {
        const std::vector<uchar>& m = row.message;
        QVERIFY2(int(m.size()) == row.length, row.name);
        QCOMPARE(int(m.front()), 0xF0);
        QCOMPARE(int(m.back()), 0xF7);
        for (size_t i = 1; i + 1 < m.size(); ++i)
            QVERIFY2(m[i] < 0x80, row.name);
        // A zero upper nibble in byte 2 marks the bulk-kind replies, which carry a count and a
        // checksum.
        if ((m[2] & 0xF0) == 0x00) {
            // The count is two 7-bit bytes, high then low, and equals the message size less 9. For
            // the 16-byte data reply that is 7.
            QCOMPARE((m[4] << 7) | m[5], int(m.size()) - 9);
            // The byte before F7 must be checksum7 of the span starting at byte 7.
            QCOMPARE(m[m.size() - 2], checksum7(m, 7, int(m.size()) - 3));
        }

        RecordingSink sink;
        ParameterChange pc(&sink);
        BulkDump bd(&sink);
        QVERIFY2(dispatch(pc, bd, m), row.name);
        QCOMPARE(int(sink.replies.size()), 1);
        QCOMPARE(sink.replies[0].cmdId, row.cmdId);

        // 0xEE is none of the tested statuses, so a decoder that never writes the status fails the
        // comparison.
        quint8 status = 0xEE;
        QList<VersionRecord> versions;
        bool formed = false;
        QVERIFY(decodeReply(row.cmdId, m.data(), int(m.size()), &status, &versions, &formed));
        QVERIFY2(formed, row.name);
        QCOMPARE(status, row.status);
        if (row.cmdId == eCmd_VersionNumber) {
            QCOMPARE(versions.size(), 2);
            QCOMPARE(versions[0].areaName, records[0].areaName);
            QCOMPARE(versions[0].version, records[0].version);
            QCOMPARE(versions[1].areaName, records[1].areaName);
            QCOMPARE(versions[1].version, records[1].version);
        }
    }

    // The values the updater does not act on survive the trip too.
    const std::vector<uchar> area = buildUpdateAreaStatusReply(0, 19, 65536, 0x80);
    // Fields are zeroed, so the comparisons below can only pass if the decoder writes them.
    quint8 status = 0;
    quint16 sector = 0;
    quint32 size = 0;
    quint8 sum = 0;
    QVERIFY(decodeUpdateAreaStatusReply(area.data(), int(area.size()), &status, &sector, &size, &sum));
    QCOMPARE(int(sector), 19);
    QCOMPARE(size, 65536u);
    QCOMPARE(int(sum), 0x80);
    const std::vector<uchar> data = buildUpdateDataReply(0, 272);
    quint16 value = 0;
    QVERIFY(decodeUpdateDataReply(data.data(), int(data.size()), &status, &value));
    QCOMPARE(int(value), 272);
    QString name;
    const std::vector<uchar> model = buildModelNameReply(0, "KX40");
    QVERIFY(decodeModelNameReply(model.data(), int(model.size()), &status, &name));
    QCOMPARE(name, QStringLiteral("KX40"));
    // With no version records the builder still produces a reply, of 10 bytes.
    QCOMPARE(int(buildVersionNumberReply(0, {}).size()), 10);
}

void TestDeviceProtocol::replyBuildersRefuse()
{
    // Each builder here is given a status above 7 bits, a name too long or not ASCII, or a command
    // it does not serve. In each case it must return an empty vector instead of a message.
    const std::vector<std::pair<const char*, std::vector<uchar>>> rows{
        {"status 0x80", buildChecksumNotifyReply(0x80)},
        {"status 0xFF", buildUpdateModeEntryReply(0xFF)},
        {"status 0x80 in a bulk reply", buildUpdateDataReply(0x80, 1)},
        {"model name of 17 characters", buildModelNameReply(0, QByteArray(17, 'K'))},
        {"model name with an 8-bit character", buildModelNameReply(0, "KX\xC0")},
        {"area name of 9 characters", buildVersionNumberReply(0, {{QStringLiteral("BOOTBOOTB"), QStringLiteral("V")}})},
        {"version with a non-ASCII character", buildVersionNumberReply(0, {{QStringLiteral("BOOT"), QStringLiteral("V\u00E9")}})},
        {"sector reply for the version command", buildSectorReply(eCmd_VersionNumber, 0, 1)},
        {"metadata reply for the data command", buildMetaDataReply(eCmd_UpdateDataTransmit, 0)},
    };
    for (const auto& row : rows)
        QVERIFY2(row.second.empty(), row.first);
    // Sixteen characters produce the same 26 bytes as "KX40" does above, so the name fills a
    // fixed-width field. Sixteen is accepted, while 17 is refused.
    QCOMPARE(int(buildModelNameReply(0, QByteArray(16, 'K')).size()), 26);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDeviceProtocol)
#include "tst_DeviceProtocol.moc"
