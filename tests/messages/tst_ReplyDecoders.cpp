// Reply decoders at their exact lengths and at wrong ones, and on hostile input.
#include <QRandomGenerator>
#include <QtTest>

#include "MessageBytes.h"
#include "messages/ReplyDecoders.h"

namespace {

// Status sentinel: a refused reply must leave the status at this value, so each check can tell a
// written 0 from an untouched one.
constexpr quint8 kUntouched = 0xEE;

// Pads s with NULs to width bytes and renders them as space-separated hex with a trailing space,
// ready to join the strings bytes() reads; s must fit in width. text("KX40", 16) gives four letter
// pairs and twelve 00 pairs.
QByteArray text(const char* s, int width)
{
    QByteArray field(s);
    field.append(QByteArray(width - field.size(), '\0'));
    return field.toHex(' ') + ' ';
}

// Builds a version reply: 8 header bytes, the status at index 8, 16 bytes per record (an 8-byte
// name then an 8-byte version), any tail, then F7, so n records give 10 + 16n bytes.
QByteArray versionReply(const char* status, const std::vector<std::pair<const char*, const char*>>& records,
                        const char* tail = "")
{
    QByteArray m = QByteArray("F0 id 10 3E 14 00 70 02 ") + status + ' ';
    for (const auto& r : records)
        m += text(r.first, 8) + text(r.second, 8);
    return m + tail + " F7";
}

} // namespace

using Records = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(Records)

class TestReplyDecoders : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void noDecoder_data();
    void noDecoder();
    void fields();
    void garbledTextIsRefused_data();
    void garbledTextIsRefused();
    void hostileInputStaysInside();
};

void TestReplyDecoders::decode_data()
{
    QTest::addColumn<int>("cmdId");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<int>("status");

    // Model name reply: 8 header bytes, status at index 8, a 16-byte name and F7, 26 bytes; the
    // rows remove one byte before F7 or add one, and only 26 is well formed.
    const QByteArray model = "F0 id 10 3E 14 00 70 01 05 " + text("KX40", 16);
    QTest::newRow("model name 26") << int(eCmd_ModelName) << model + "F7" << true << 5;
    // left(size - 3) drops the last hex pair and its space, one byte, giving 25.
    QTest::newRow("model name 25") << int(eCmd_ModelName) << model.left(model.size() - 3) + "F7" << false
                                   << int(kUntouched);
    QTest::newRow("model name 27") << int(eCmd_ModelName) << model + "00 F7" << false << int(kUntouched);

    // Index 8 holds another byte here, and the status comes from index 9, 07.
    QTest::newRow("update-mode entry 11, status at 9") << int(eCmd_UpdateModeEntry)
                                                       << QByteArray("F0 id 10 3E 14 00 70 0A 01 07 F7") << true << 7;
    QTest::newRow("update-mode entry 10") << int(eCmd_UpdateModeEntry) << QByteArray("F0 id 10 3E 14 00 70 0A 01 F7")
                                          << false << int(kUntouched);
    QTest::newRow("update-mode entry 12") << int(eCmd_UpdateModeEntry)
                                          << QByteArray("F0 id 10 3E 14 00 70 0A 01 07 00 F7") << false
                                          << int(kUntouched);

    // Four commands share one 13-byte reply shape with status at index 8; each is tried at its
    // exact length and one byte either way.
    const struct {
        int cmdId;
        const char* byte;
    } sectorCommands[] = {{eCmd_UpdateAreaSetting, "03"}, {eCmd_SectorEraseAndUpdate, "07"},
                          {eCmd_SectorErase, "05"}, {eCmd_SectorUpdate, "06"}};
    for (const auto& c : sectorCommands) {
        const QByteArray head = QByteArray("F0 id 10 3E 14 00 70 ") + c.byte;
        QTest::addRow("command %s, 13", c.byte) << c.cmdId << head + " 01 00 00 05 F7" << true << 1;
        QTest::addRow("command %s, 12", c.byte) << c.cmdId << head + " 01 00 05 F7" << false << int(kUntouched);
        QTest::addRow("command %s, 14", c.byte) << c.cmdId << head + " 01 00 00 00 05 F7" << false
                                                << int(kUntouched);
    }

    QTest::newRow("checksum 10") << int(eCmd_ChecksumNotify) << QByteArray("F0 id 10 3E 14 00 70 09 02 F7") << true << 2;
    QTest::newRow("checksum 9") << int(eCmd_ChecksumNotify) << QByteArray("F0 id 10 3E 14 00 70 09 F7") << false
                                << int(kUntouched);
    QTest::newRow("checksum 11") << int(eCmd_ChecksumNotify) << QByteArray("F0 id 10 3E 14 00 70 09 02 00 F7")
                                 << false << int(kUntouched);

    // Area status reply: status at index 8, a 16-bit sector in three 7-bit groups, a 32-bit size
    // in five, an 8-bit checksum in two, then F7, 20 bytes.
    const QByteArray areaStatus = "F0 id 10 3E 14 00 70 04 03 00 00 05 00 00 00 40 00 01 3C";
    QTest::newRow("area status 20") << int(eCmd_UpdateAreaStatus) << areaStatus + " F7" << true << 3;
    QTest::newRow("area status 19") << int(eCmd_UpdateAreaStatus) << areaStatus.left(areaStatus.size() - 3) + " F7"
                                    << false << int(kUntouched);
    QTest::newRow("area status 21") << int(eCmd_UpdateAreaStatus) << areaStatus + " 00 F7" << false
                                    << int(kUntouched);

    // The metadata replies have a longer header and carry the status at index 10: 01 here, 04 in
    // the compound rows.
    QTest::newRow("metadata 13, status 1") << int(eCmd_MetaDataTransmit)
                                           << QByteArray("F0 id 00 3E 00 04 14 00 70 02 01 0D F7") << true << 1;
    QTest::newRow("metadata 12") << int(eCmd_MetaDataTransmit) << QByteArray("F0 id 00 3E 00 04 14 00 70 02 01 F7")
                                 << false << int(kUntouched);
    QTest::newRow("metadata 14") << int(eCmd_MetaDataTransmit)
                                 << QByteArray("F0 id 00 3E 00 04 14 00 70 02 01 0D 00 F7") << false << int(kUntouched);
    QTest::newRow("compound metadata 13") << int(eCmd_CompoundMetaDataTransmit)
                                          << QByteArray("F0 id 00 3E 00 04 14 00 70 04 04 08 F7") << true << 4;
    QTest::newRow("compound metadata 12") << int(eCmd_CompoundMetaDataTransmit)
                                          << QByteArray("F0 id 00 3E 00 04 14 00 70 04 04 F7") << false
                                          << int(kUntouched);

    // Data reply: status at index 10, then a 16-bit value in three groups and one more byte before
    // F7.
    QTest::newRow("data 16, status at 10") << int(eCmd_UpdateDataTransmit)
                                           << QByteArray("F0 id 00 3E 00 07 14 00 70 06 06 00 00 01 03 F7") << true << 6;
    QTest::newRow("data 15") << int(eCmd_UpdateDataTransmit)
                             << QByteArray("F0 id 00 3E 00 07 14 00 70 06 06 00 01 03 F7") << false << int(kUntouched);
    QTest::newRow("data 17") << int(eCmd_UpdateDataTransmit)
                             << QByteArray("F0 id 00 3E 00 07 14 00 70 06 06 00 00 00 01 03 F7") << false
                             << int(kUntouched);
}

void TestReplyDecoders::decode()
{
    QFETCH(int, cmdId);
    QFETCH(QByteArray, message);
    QFETCH(bool, wellFormed);
    QFETCH(int, status);
    const std::vector<uchar> m = bytes(message);
    // got and the stale list start at values the decoder must not overwrite; the checks below see
    // whether it did.
    quint8 got = kUntouched;
    // formed starts opposite to the expected value, so the comparison proves decodeReply wrote it.
    bool formed = !wellFormed;
    const QList<VersionRecord> stale{{QStringLiteral("OLD"), QStringLiteral("V0")}};
    QList<VersionRecord> versions = stale;
    // decodeReply returns true for any command it has a decoder for, well formed or not; the fit
    // of the bytes is reported through formed.
    QVERIFY(decodeReply(cmdId, m.data(), int(m.size()), &got, &versions, &formed));
    QCOMPARE(formed, wellFormed);
    QCOMPARE(int(got), status);
    // Only the version decoder touches the version list.
    QCOMPARE(versions.size(), 1);
    QCOMPARE(versions[0].areaName, QStringLiteral("OLD"));
}

void TestReplyDecoders::noDecoder_data()
{
    QTest::addColumn<int>("cmdId");
    // None of these ids has a reply decoder, the two named commands included.
    for (int id : {-1, 0, int(eCmd_PortSearch), int(eCmd_Restart), 15, 1000})
        QTest::addRow("command %d", id) << id;
}

void TestReplyDecoders::noDecoder()
{
    QFETCH(int, cmdId);
    const std::vector<uchar> m = bytes("F0 id 10 3E 14 00 70 0A 02 01 F7");
    quint8 status = kUntouched;
    QList<VersionRecord> versions{{QStringLiteral("OLD"), QStringLiteral("V0")}};
    bool formed = true;
    // Without a decoder the call returns false and leaves status and list as given.
    QVERIFY(!decodeReply(cmdId, m.data(), int(m.size()), &status, &versions, &formed));
    QCOMPARE(int(status), int(kUntouched));
    QCOMPARE(versions.size(), 1);
}

void TestReplyDecoders::fields()
{
    // Version records: text cut at the first NUL, a full field taken whole, any 7-bit character.
    struct Case {
        QByteArray message;
        int status;
        Records records;
    };
    const std::vector<Case> cases{
        {versionReply("00", {{"BOOT", "V2.00 "}, {"MAIN", "V1.10 "}}), 0,
         {{"BOOT", "V2.00 "}, {"MAIN", "V1.10 "}}},
        {versionReply("00", {{"BOOT", "V2.00"}}, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), 0,
         {{"BOOT", "V2.00"}}},                                          // 41 bytes: one record
        {versionReply("04", {{"ABCDEFGH", "12345678"}, {"MAIN", ""}}), 4,
         {{"ABCDEFGH", "12345678"}, {"MAIN", ""}}},                      // NG still refills
        {versionReply("00", {{"\x1b[2J", "V2\x7f\x01"}}), 0, {{QStringLiteral("\x1b[2J"), QStringLiteral("V2\x7f\x01")}}},
        {versionReply("00", {}, text("BOOT", 8) + "56 32 2E 30 30 00 00"), 0, {}},   // 25 bytes: none
        {versionReply("03", {}), 3, {}},                                // 10 bytes: status, no records
    };
    for (const Case& c : cases) {
        const std::vector<uchar> m = bytes(c.message);
        quint8 status = kUntouched;
        // Each case starts from a stale OLD record, so matching the expected list also proves the
        // decoder clears before it fills.
        QList<VersionRecord> versions{{QStringLiteral("OLD"), QStringLiteral("V0")}};
        // The formed argument is left out here, so decodeReply takes it as optional.
        QVERIFY(decodeReply(eCmd_VersionNumber, m.data(), int(m.size()), &status, &versions));
        QCOMPARE(int(status), c.status);
        Records got;
        for (const VersionRecord& r : versions)
            got << qMakePair(r.areaName, r.version);
        QCOMPARE(got, c.records);
    }
    // Two records give 10 + 32 = 42; one record with 15 tail bytes gives 41, one short of a second
    // record, which is why that case yields a single record and the 25-byte one none.
    QCOMPARE(int(bytes(versionReply("00", {{"A", "B"}, {"C", "D"}})).size()), 42);
    QCOMPARE(int(bytes(versionReply("00", {{"BOOT", "V2.00"}}, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")).size()),
             41);

    // The fields the updater does not act on are still read in place.
    const std::vector<uchar> area = bytes("F0 id 10 3E 14 00 70 04 00 00 00 05 00 00 00 40 00 01 3C F7");
    quint8 status = kUntouched;
    quint16 sector = 0;
    quint32 size = 0;
    quint8 checksum = 0;
    // Traced from the bytes: status 00; sector 00 00 05 is 5; size 00 00 00 40 00 is 0x40 << 7 =
    // 8192; checksum 01 3C is 1 << 7 | 0x3C = 0xBC.
    QVERIFY(decodeUpdateAreaStatusReply(area.data(), int(area.size()), &status, &sector, &size, &checksum));
    QCOMPARE(int(status), 0);
    QCOMPARE(int(sector), 5);
    QCOMPARE(size, 8192u);
    QCOMPARE(int(checksum), 0xBC);

    const std::vector<uchar> model = bytes("F0 id 10 3E 14 00 70 01 00 " + text("KX40", 16) + "F7");
    QString name;
    QVERIFY(decodeModelNameReply(model.data(), int(model.size()), &status, &name));
    QCOMPARE(name, QStringLiteral("KX40"));

    // Status 00 at index 10, then 00 24 34, read as 0x24 << 7 | 0x34 = 0x1234, then one more byte
    // before F7.
    const std::vector<uchar> data = bytes("F0 id 00 3E 00 07 14 00 70 06 00 00 24 34 03 F7");
    quint16 value = 0;
    QVERIFY(decodeUpdateDataReply(data.data(), int(data.size()), &status, &value));
    QCOMPARE(int(value), 0x1234);
}

void TestReplyDecoders::garbledTextIsRefused_data()
{
    QTest::addColumn<int>("cmdId");
    QTest::addColumn<QByteArray>("message");

    // 7-bit is all the message format carries: a byte above 0x7F in any text field, padding
    // included, makes the whole reply garbled.
    const int version = eCmd_VersionNumber;
    QTest::newRow("8-bit byte in an area name") << version << versionReply("00", {{"BO\xE9T", "V2.00"}});
    QTest::newRow("8-bit control in a version") << version << versionReply("00", {{"BOOT", "\x9b" "2J"}});
    QTest::newRow("top byte in the second record")
        << version << versionReply("00", {{"BOOT", "V2.00"}, {"MAIN", "V1.0\xFF"}});
    // The version text ends at its NUL, yet the 0x80 after it still refuses the reply: the padding
    // is checked too.
    QTest::newRow("8-bit byte in the padding after the NUL")
        << version << QByteArray("F0 id 10 3E 14 00 70 02 00 ") + text("BOOT", 8) + "56 32 00 80 00 00 00 00 F7";
    QTest::newRow("8-bit byte in a model name")
        << int(eCmd_ModelName) << QByteArray("F0 id 10 3E 14 00 70 01 00 ") + text("KX4\xB0", 16) + "F7";
}

void TestReplyDecoders::garbledTextIsRefused()
{
    QFETCH(int, cmdId);
    QFETCH(QByteArray, message);
    const std::vector<uchar> m = bytes(message);
    quint8 status = kUntouched;
    QList<VersionRecord> versions{{QStringLiteral("OLD"), QStringLiteral("V0")}};
    bool formed = true;
    // A known command with garbled text still returns true; only formed turns false, and the
    // status stays unwritten.
    QVERIFY(decodeReply(cmdId, m.data(), int(m.size()), &status, &versions, &formed));
    QVERIFY(!formed);
    QCOMPARE(int(status), int(kUntouched));
    QCOMPARE(versions.isEmpty(), cmdId == eCmd_VersionNumber); // only the version decoder clears them

    // The decoders themselves say the same.
    status = kUntouched;
    QString model = QStringLiteral("old");
    if (cmdId == eCmd_VersionNumber) {
        // Called directly, the version decoder returns false and leaves its list empty, and the
        // model decoder keeps the caller's name.
        QVERIFY(!decodeVersionNumberReply(m.data(), int(m.size()), &status, &versions));
        QVERIFY(versions.isEmpty());
    } else {
        QVERIFY(!decodeModelNameReply(m.data(), int(m.size()), &status, &model));
        QCOMPARE(model, QStringLiteral("old"));
    }
    QCOMPARE(int(status), int(kUntouched));
}

void TestReplyDecoders::hostileInputStaysInside()
{
    // Each message sits in a buffer of exactly its length, so a read past it trips the sanitizer.
    QRandomGenerator gen(4711);
    // Every id from -1 to 15 meets every length from 0 to 80, each filled with all 0xFF, all 0x00
    // and random bytes.
    for (int cmdId = -1; cmdId <= 15; ++cmdId) {
        for (int length = 0; length <= 80; ++length) {
            for (int fill = 0; fill < 3; ++fill) {
                std::unique_ptr<uchar[]> m(new uchar[size_t(length)]);
                for (int i = 0; i < length; ++i)
                    m[size_t(i)] = fill == 0 ? 0xFF : fill == 1 ? 0x00 : uchar(gen.bounded(256));
                quint8 status = kUntouched;
                QList<VersionRecord> versions;
                bool formed = false;
                const bool known = decodeReply(cmdId, m.get(), length, &status, &versions, &formed);
                if (!known || !formed)
                    QVERIFY(cmdId == eCmd_VersionNumber || status == kUntouched);
                // No decoder may yield more records than whole 16-byte slots after the 10 fixed
                // bytes, two for a length of 42.
                QVERIFY(versions.size() <= qMax(0, (length - 10) / 16));
            }
        }
        quint8 status = kUntouched;
        QList<VersionRecord> versions;
        const uchar one = 0xF0;
        // Even with a null buffer the return tells only whether the id has a decoder: true for 1
        // to 14 except 3 and 11.
        QVERIFY(decodeReply(cmdId, nullptr, 26, &status, &versions) == (cmdId >= 1 && cmdId <= 14 && cmdId != 3
                                                                        && cmdId != 11));
        // Negative lengths down to INT_MIN must write neither status nor records; the checks below
        // cover all three calls.
        decodeReply(cmdId, &one, -26, &status, &versions);
        decodeReply(cmdId, &one, INT_MIN, &status, &versions);
        QCOMPARE(int(status), int(kUntouched));
        QVERIFY(versions.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestReplyDecoders)
#include "tst_ReplyDecoders.moc"
