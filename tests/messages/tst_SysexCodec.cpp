// 7-bit packing, numbers in 7-bit groups, the checksum, the received-data trace and the
// parameter-message recogniser.
#include <QRandomGenerator>
#include <QtTest>

#include "MessageBytes.h"
#include "messages/SysexCodec.h"

namespace {

// Collects each debug message's text while captureTrace is installed; traceReceived clears it
// before use.
QStringList g_trace;

// Keeps only debug-level messages, so a warning during the test does not enter the captured trace.
void captureTrace(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        g_trace << text;
}

// The same seed yields the same bytes, so every run tests identical data.
std::vector<uchar> randomBytes(int n, quint32 seed)
{
    QRandomGenerator gen(seed);
    std::vector<uchar> v(static_cast<size_t>(n));
    for (uchar& b : v)
        b = uchar(gen.bounded(256));
    return v;
}

} // namespace

class TestSysexCodec : public QObject {
    Q_OBJECT
private slots:
    void pack7_data();
    void pack7();
    void pack7Refuses();
    void roundTrip_data();
    void roundTrip();
    void unpack7Refuses_data();
    void unpack7Refuses();
    void appendPackedAppendsOrNothing();
    void appendNumbers_data();
    void appendNumbers();
    void readNumbers_data();
    void readNumbers();
    void readNeedsEnoughBytes();
    void checksum7_data();
    void checksum7();
    void checksum7MatchesPlainSum();
    void sevenBitCheckFindsAnyHighBit();
    void traceReceived();
    void isParameterMessage_data();
    void isParameterMessage();
};

void TestSysexCodec::pack7_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("packed");
    // Each data byte keeps its low seven bits in place and gives its top bit to the group's eighth
    // byte, byte i to bit 6 - i: 81 and FF, bytes 0 and 2, set bits 6 and 4, 0x40 + 0x10 = 0x50;
    // the short group is padded with zeros.
    QTest::newRow("81 02 FF") << QByteArray("81 02 FF") << QByteArray("01 02 7F 00 00 00 00 50");
    QTest::newRow("one byte, top bit") << QByteArray("80") << QByteArray("00 00 00 00 00 00 00 40");
    QTest::newRow("seven bytes, one group")
        << QByteArray("FF 00 FF 00 FF 00 FF") << QByteArray("7F 00 7F 00 7F 00 7F 55");
    QTest::newRow("eight bytes, second group holds one")
        << QByteArray("01 02 03 04 05 06 07 88")
        << QByteArray("01 02 03 04 05 06 07 00 08 00 00 00 00 00 00 40");
    QTest::newRow("last byte of a group is collector bit 0")
        << QByteArray("00 00 00 00 00 00 80") << QByteArray("00 00 00 00 00 00 00 01");
}

void TestSysexCodec::pack7()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, packed);
    const std::vector<uchar> in = bytes(data);
    // out starts with a byte the packer must drop: the expected result holds only the packed
    // bytes, so pack7 replaces the vector's contents.
    std::vector<uchar> out{0xAA};
    QVERIFY(::pack7(in.data(), int(in.size()), &out));
    QCOMPARE(hexOf(out), hexOf(packed));
    // packedSize is 8 bytes for each started group of 7 data bytes.
    QCOMPARE(int(out.size()), packedSize(int(in.size())));
}

void TestSysexCodec::pack7Refuses()
{
    const uchar one = 1;
    std::vector<uchar> out{0xAA};
    // Zero or negative length, null input and null output are all refused, and out keeps its old
    // contents.
    QVERIFY(!::pack7(&one, 0, &out));
    QVERIFY(!::pack7(&one, -1, &out));
    QVERIFY(!::pack7(nullptr, 1, &out));
    QVERIFY(!::pack7(&one, 1, nullptr));
    QCOMPARE(hexOf(out), QByteArray("AA"));
}

void TestSysexCodec::roundTrip_data()
{
    QTest::addColumn<int>("length");
    for (int n = 1; n <= 20; ++n)
        QTest::addRow("%d bytes", n) << n;
    // Lengths 1 to 20 cover every place in the first three groups; 148, 904 and 4096 are each one
    // past a multiple of 7, leaving a last group with one data byte.
    QTest::newRow("a 148-byte header") << 148;
    QTest::newRow("a 340-byte header") << 340;
    QTest::newRow("a full block") << 4096;
    QTest::newRow("a short last block") << 904;
}

void TestSysexCodec::roundTrip()
{
    QFETCH(int, length);
    // Random, all-ones and all-zero data cover top bits mixed, all set and none set.
    const std::vector<std::vector<uchar>> inputs{
        randomBytes(length, quint32(length)),
        std::vector<uchar>(static_cast<size_t>(length), 0xFF),
        std::vector<uchar>(static_cast<size_t>(length), 0x00),
    };
    for (const std::vector<uchar>& in : inputs) {
        std::vector<uchar> packed;
        QVERIFY(::pack7(in.data(), length, &packed));
        QCOMPARE(int(packed.size()), 8 * ((length + 6) / 7));
        for (uchar b : packed)
            QVERIFY(b < 0x80);

        std::vector<uchar> exact;
        // Given the data length, unpack7 returns exactly that many bytes.
        QVERIFY(::unpack7(packed.data(), int(packed.size()), length, &exact));
        QCOMPARE(hexOf(exact), hexOf(in));

        // Without the length, whole groups come back: the data, then zero padding.
        std::vector<uchar> groups;
        QVERIFY(::unpack7(packed.data(), int(packed.size()), &groups));
        QCOMPARE(int(groups.size()), 7 * ((length + 6) / 7));
        QVERIFY(std::equal(in.begin(), in.end(), groups.begin()));
        QVERIFY(std::all_of(groups.begin() + length, groups.end(), [](uchar b) { return b == 0; }));
    }
    if (length == 4096)
        QCOMPARE(packedSize(length), 4688);
    if (length == 148)
        QCOMPARE(packedSize(length), 176);
}

void TestSysexCodec::unpack7Refuses_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<int>("dataLength");   // -1: the form without a length
    QTest::newRow("not whole groups") << QByteArray("01 02 03 04 05 06 07") << -1;
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("top bit set") << QByteArray("01 02 83 04 05 06 07 00") << -1;
    QTest::newRow("collector top bit set") << QByteArray("01 02 03 04 05 06 07 80") << -1;
    // One group holds at most 7 bytes, so a length of 8 needs a second group.
    QTest::newRow("length needs two groups") << QByteArray("01 02 03 04 05 06 07 00") << 8;
    // The other way round, two groups for 7 bytes is one too many: the length must need every
    // group given.
    QTest::newRow("length fits half the groups")
        << QByteArray("01 02 03 04 05 06 07 00 08 00 00 00 00 00 00 00") << 7;
    // With length 3, bytes 3 to 6 and their collector bits, 0x08 for byte 3, must be zero.
    QTest::newRow("padding byte not zero") << QByteArray("01 02 03 09 00 00 00 00") << 3;
    QTest::newRow("padding collector bit set") << QByteArray("01 02 03 00 00 00 00 08") << 3;
    QTest::newRow("zero length") << QByteArray("00 00 00 00 00 00 00 00") << 0;
    QTest::newRow("negative length") << QByteArray("00 00 00 00 00 00 00 00") << -5;
}

void TestSysexCodec::unpack7Refuses()
{
    QFETCH(QByteArray, packed);
    QFETCH(int, dataLength);
    const std::vector<uchar> in = bytes(packed);
    std::vector<uchar> out{0xAA};
    // data() of an empty vector may be null; pointing at a literal keeps the refusal down to the
    // length alone.
    const uchar* p = in.empty() ? reinterpret_cast<const uchar*>("") : in.data();
    const bool ok = dataLength == -1 ? ::unpack7(p, int(in.size()), &out)
                                     : ::unpack7(p, int(in.size()), dataLength, &out);
    QVERIFY(!ok);
    QCOMPARE(hexOf(out), QByteArray("AA"));
}

void TestSysexCodec::appendPackedAppendsOrNothing()
{
    std::vector<uchar> message = bytes("F0 id");
    const std::vector<uchar> data = bytes("81 02 FF");
    // Zero length or null data append nothing and return false; success appends the packed form
    // after the existing bytes rather than replacing them.
    QVERIFY(!::appendPacked(data.data(), 0, message));
    QVERIFY(!::appendPacked(nullptr, 3, message));
    QCOMPARE(hexOf(message), hexOf("F0 id"));
    QVERIFY(::appendPacked(data.data(), 3, message));
    QCOMPARE(hexOf(message), hexOf("F0 id 01 02 7F 00 00 00 00 50"));
}

void TestSysexCodec::appendNumbers_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("encoded");
    // append8 writes two groups, the top bit then the low seven: 0xBC gives 01 and 3C.
    QTest::newRow("append8 0xBC") << 8 << 0xBCu << QByteArray("01 3C");
    QTest::newRow("append8 0x5A") << 8 << 0x5Au << QByteArray("00 5A");
    QTest::newRow("append8 cuts to 8 bits") << 8 << 0x1FFu << QByteArray("01 7F");
    // append16 writes groups of 2, 7 and 7 bits: 0x1234 >> 14 is 0, (0x1234 >> 7) & 0x7F is 0x24,
    // the low seven 0x34.
    QTest::newRow("append16 0x1234") << 16 << 0x1234u << QByteArray("00 24 34");
    QTest::newRow("append16 5") << 16 << 5u << QByteArray("00 00 05");
    QTest::newRow("append16 0xFFFF") << 16 << 0xFFFFu << QByteArray("03 7F 7F");
    // Only the low 16 bits count: 0x12345 is written as 0x2345, 00 46 45.
    QTest::newRow("append16 cuts to 16 bits") << 16 << 0x12345u << QByteArray("00 46 45");
    // append32 writes five groups, the first holding the top four bits, so 0xFFFFFFFF starts with
    // 0F.
    QTest::newRow("append32 0x10000") << 32 << 0x10000u << QByteArray("00 00 04 00 00");
    QTest::newRow("append32 8192") << 32 << 8192u << QByteArray("00 00 00 40 00");
    QTest::newRow("append32 0xFFFFFFFF") << 32 << 0xFFFFFFFFu << QByteArray("0F 7F 7F 7F 7F");
}

void TestSysexCodec::appendNumbers()
{
    QFETCH(int, bits);
    QFETCH(quint32, value);
    QFETCH(QByteArray, encoded);
    std::vector<uchar> message = bytes("70");
    if (bits == 8)
        ::append8(value, message);
    else if (bits == 16)
        ::append16(value, message);
    else
        ::append32(value, message);
    QCOMPARE(hexOf(message), hexOf("70 " + encoded));
}

void TestSysexCodec::readNumbers_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<quint32>("value");
    QTest::newRow("read8 01 3C") << 8 << QByteArray("01 3C") << 0xBCu;
    // The groups are joined, then cut to the type's width: 7F 7F is 0x3FFF, kept as 0xFF.
    QTest::newRow("read8 keeps 8 bits") << 8 << QByteArray("7F 7F") << 0xFFu;
    // The low group is taken as it stands, so an 80 there adds 0x80 rather than being masked to
    // seven bits.
    QTest::newRow("read8 does not mask") << 8 << QByteArray("00 80") << 0x80u;
    QTest::newRow("read16 00 24 34") << 16 << QByteArray("00 24 34") << 0x1234u;
    QTest::newRow("read16 keeps 16 bits") << 16 << QByteArray("7F 7F 7F") << 0xFFFFu;
    QTest::newRow("read32 00 00 04 00 00") << 32 << QByteArray("00 00 04 00 00") << 0x10000u;
    QTest::newRow("read32 0F 7F 7F 7F 7F") << 32 << QByteArray("0F 7F 7F 7F 7F") << 0xFFFFFFFFu;
}

void TestSysexCodec::readNumbers()
{
    QFETCH(int, bits);
    QFETCH(QByteArray, encoded);
    QFETCH(quint32, value);
    std::vector<uchar> in = bytes(encoded);
    in.push_back(0xF7);   // one byte more that must stay unread
    const uchar* cursor = in.data();
    int remaining = int(in.size());
    quint32 got = 0;
    bool ok = false;
    if (bits == 8) {
        quint8 v = 0;
        ok = ::read8(cursor, remaining, &v);
        got = v;
    } else if (bits == 16) {
        quint16 v = 0;
        ok = ::read16(cursor, remaining, &v);
        got = v;
    } else {
        ok = ::read32(cursor, remaining, &got);
    }
    QVERIFY(ok);
    QCOMPARE(got, value);
    // A successful read advances the cursor and lowers the count by exactly the bytes used, 2, 3
    // or 5.
    QCOMPARE(remaining, 1);
    QCOMPARE(cursor, in.data() + in.size() - 1);
}

void TestSysexCodec::readNeedsEnoughBytes()
{
    const std::vector<uchar> in = bytes("01 02 03 04");
    quint8 v8 = 0x11;
    quint16 v16 = 0x2222;
    quint32 v32 = 0x33333333;
    // Counts run from -1 to 4: read8 needs 2 bytes and read16 needs 3, while read32 needs 5 and so
    // fails on every count here.
    for (int remaining = -1; remaining <= 4; ++remaining) {
        const uchar* cursor = in.data();
        int left = remaining;
        QCOMPARE(::read8(cursor, left, &v8), remaining >= 2);
        cursor = in.data();
        left = remaining;
        QCOMPARE(::read16(cursor, left, &v16), remaining >= 3);
        cursor = in.data();
        left = remaining;
        QVERIFY(!::read32(cursor, left, &v32));
        // A failed read leaves cursor and count as they were, and the value unwritten, as the v32
        // check below confirms.
        QCOMPARE(cursor, in.data());
        QCOMPARE(left, remaining);
    }
    QCOMPARE(v32, 0x33333333u);
    const uchar* none = nullptr;
    int two = 2;
    // A null cursor is refused with the count unchanged.
    QVERIFY(!::read8(none, two, &v8));
    QCOMPARE(two, 2);
}

void TestSysexCodec::checksum7_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("sum");
    // checksum7 sums bytes first to last inclusive and returns the seven-bit two's complement of
    // the sum: 0x70 is 112, 128 - 112 = 16, 0x10.
    QTest::newRow("00 70") << QByteArray("F0 id 00 3E 00 02 14 00 70") << 7 << 8 << 0x10;
    QTest::newRow("00 70 01") << QByteArray("F0 id 00 3E 00 03 14 00 70 01") << 7 << 9 << 0x0F;
    // FF + FF + 7F = 637, which is 125 modulo 128, so the checksum is 3.
    QTest::newRow("wraps past 256") << QByteArray("FF FF 7F") << 0 << 2 << 0x03;
    QTest::newRow("one byte") << QByteArray("05") << 0 << 0 << 0x7B;
    // A negative, reversed or out-of-range span gives 0, as does any span on an empty message.
    QTest::newRow("first negative") << QByteArray("01 02 03") << -1 << 2 << 0;
    QTest::newRow("first after last") << QByteArray("01 02 03") << 2 << 1 << 0;
    QTest::newRow("last outside") << QByteArray("01 02 03") << 0 << 3 << 0;
    QTest::newRow("empty message") << QByteArray("") << 0 << 0 << 0;
}

void TestSysexCodec::checksum7()
{
    QFETCH(QByteArray, message);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, sum);
    const std::vector<uchar> m = bytes(message);
    QCOMPARE(int(::checksum7(m, first, last)), sum);
    if (first >= 0 && first <= last && last < int(m.size())) {
        // The covered bytes and the checksum add up to a multiple of 128.
        unsigned total = sum;
        for (int i = first; i <= last; ++i)
            total += m[static_cast<size_t>(i)];
        QCOMPARE(total % 128, 0u);
    }
}

// Every length and start around the word and lane boundaries, against the plain byte sum.
void TestSysexCodec::checksum7MatchesPlainSum()
{
    const std::vector<uchar> data = randomBytes(3000, 7);
    for (int first : {0, 1, 3, 7, 8, 9}) {
        // Every length up to 40, then steps of 97, from each of six start offsets.
        for (int length = 1; first + length <= int(data.size()); length += (length < 40 ? 1 : 97)) {
            const int last = first + length - 1;
            unsigned sum = 0;
            for (int i = first; i <= last; ++i)
                sum += data[size_t(i)];
            // (0 - sum) & 0x7F is the reference: the seven-bit value that brings the sum up to a
            // multiple of 128.
            QCOMPARE(int(::checksum7(data, first, last)), int((0u - sum) & 0x7F));
        }
    }
    // All 0xFF: the lanes at their fullest.
    const std::vector<uchar> full(128 * 8 * 3 + 5, 0xFF);
    QCOMPARE(int(::checksum7(full, 0, int(full.size()) - 1)), int((0u - 0xFFu * unsigned(full.size())) & 0x7F));
}

// A single high bit anywhere, at every position of a packed block, refuses the unpacking.
void TestSysexCodec::sevenBitCheckFindsAnyHighBit()
{
    std::vector<uchar> packed;
    // 70 bytes fill exactly 10 groups, 80 packed bytes.
    QVERIFY(::pack7(randomBytes(70, 3).data(), 70, &packed));
    std::vector<uchar> out;
    QVERIFY(::unpack7(packed.data(), int(packed.size()), &out));
    for (size_t at = 0; at < packed.size(); ++at) {
        std::vector<uchar> bad = packed;
        bad[at] |= 0x80;
        // A top bit set on any one byte, data or collector, must make both forms of unpack7
        // refuse.
        QVERIFY2(!::unpack7(bad.data(), int(bad.size()), &out), qPrintable(QString::number(at)));
        QVERIFY(!::unpack7(bad.data(), int(bad.size()), 70, &out));
        // The first one is named, wherever it falls in an eight-byte word, whatever follows it.
        bad[packed.size() - 1] |= 0x80;
        // firstHighByte gives the index of the first byte with its top bit set, or -1; with the
        // last byte marked too, the first is still at.
        QCOMPARE(::firstHighByte(bad.data(), int(bad.size())), int(at));
        // Past at, the only high byte left is the last, at size - at - 2 in the shorter span; when
        // at is the last byte, the span is empty and the answer is -1.
        QCOMPARE(::firstHighByte(bad.data() + at + 1, int(bad.size() - at - 1)),
                 at + 1 == packed.size() ? -1 : int(packed.size() - at - 2));
    }
    QCOMPARE(::firstHighByte(packed.data(), int(packed.size())), -1);
    QCOMPARE(::firstHighByte(packed.data(), 0), -1);
}

void TestSysexCodec::traceReceived()
{
    g_trace.clear();
    // The capturing handler is in place only around the two calls and the previous one is restored
    // before comparing, so a failed comparison cannot leave it installed.
    const QtMessageHandler previous = qInstallMessageHandler(captureTrace);
    const std::vector<uchar> m = bytes("F0 id 10 3E 14 00 70 09 00 F7");
    ::traceReceived(m.data(), int(m.size()));
    ::traceReceived(nullptr, 4);
    qInstallMessageHandler(previous);
    // Each byte appears as two uppercase hex digits and a space after the two-space RX prefix, the
    // id placeholder as 7D; a null buffer yields only the prefix.
    QCOMPARE(g_trace, QStringList({QStringLiteral("  RX: F0 7D 10 3E 14 00 70 09 00 F7 "),
                                   QStringLiteral("  RX: ")}));
}

void TestSysexCodec::isParameterMessage_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("parameter");
    // At least 8 bytes with byte 3 equal to 3E, byte 4 equal to 14 and a high nibble of 1 or 3 in
    // byte 2 make a parameter message; the refused rows show 0, 2 and 4 in that nibble.
    QTest::newRow("change") << QByteArray("F0 id 10 3E 14 00 70 F7") << true;
    QTest::newRow("request, low nibble ignored") << QByteArray("F0 id 3F 3E 14 00 70 F7") << true;
    QTest::newRow("bytes 5 and 6 not examined") << QByteArray("F0 id 10 3E 14 55 66 F7") << true;
    QTest::newRow("7 bytes") << QByteArray("F0 id 10 3E 14 00 F7") << false;
    QTest::newRow("bulk kind") << QByteArray("F0 id 00 3E 14 00 70 F7") << false;
    QTest::newRow("kind 0x20") << QByteArray("F0 id 20 3E 14 00 70 F7") << false;
    QTest::newRow("kind 0x40") << QByteArray("F0 id 40 3E 14 00 70 F7") << false;
    QTest::newRow("byte 3 not 3E") << QByteArray("F0 id 10 3D 14 00 70 F7") << false;
    QTest::newRow("byte 4 not 14") << QByteArray("F0 id 10 3E 15 00 70 F7") << false;
}

void TestSysexCodec::isParameterMessage()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, parameter);
    const std::vector<uchar> m = bytes(message);
    QCOMPARE(::isParameterMessage(m.data(), int(m.size())), parameter);
    // A negative length or a null buffer is refused on every row.
    QVERIFY(!::isParameterMessage(m.data(), -1));
    QVERIFY(!::isParameterMessage(nullptr, 8));
}

QTEST_GUILESS_MAIN(TestSysexCodec)
#include "tst_SysexCodec.moc"
