// The update file model: parsing, validation, ownership, and refusal of damaged or lying files.

#include "tools/UpdateImageWriter.h"
#include "updatefile/ByteReader.h"
#include "updatefile/Checksums.h"
#include "updatefile/ImageFixtures.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"
#include "updatefile/UpdateFileLayout.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace fixtures;

namespace {

// What every successfully loaded model must satisfy, whatever its bytes.
void verifyConsistent(const UpdateFile& file)
{
    // Areas follow the 20-byte file header back to back. Each area's expected offset is therefore
    // 20 plus the header and data lengths of all earlier areas, and after the loop the offset
    // points at the CRC.
    qint64 trailer = 20;
    for (int i = 0; i < file.areaCount(); ++i) {
        const UFAreaData* a = file.area(i);
        QVERIFY(a);
        QCOMPARE(a->fileOffset(), trailer);
        // The raw header is exactly the file's bytes from the area's offset, headerLength bytes
        // long.
        QCOMPARE(a->rawHeader(), file.bytes().mid(trailer, a->headerLength()));
        // A negative sector count gives an empty list, hence the clamp to 0.
        QCOMPARE(a->sectorListSize(), qMax<int>(a->sectorCount(), 0));
        // Sector data begins after the 84 bytes of fixed area fields and one 16-byte entry per
        // listed sector, and the sectors follow each other without gaps.
        qint64 dataPos = trailer + 84 + 16 * qint64(a->sectorListSize());
        for (int j = 0; j < a->sectorListSize(); ++j) {
            const UFSector* s = a->sector(j);
            QVERIFY(s->size() >= 0);
            QCOMPARE(s->data(), file.bytes().mid(dataPos, s->size()));
            QCOMPARE(s->data().size(), qint64(s->size()));
            // Ceiling division in 64 bits, so a block size near 2^32 cannot overflow: 5000 bytes
            // in 4096-byte blocks give (5000 + 4095) / 4096 = 2.
            QCOMPARE(qint64(s->blockCount()), (qint64(s->size()) + a->blockSize() - 1) / a->blockSize());
            dataPos += s->size();
        }
        // The sectors may use less than the declared data length, but never more.
        QVERIFY(dataPos <= trailer + qint64(a->headerLength()) + qint64(a->dataLength()));
        trailer += qint64(a->headerLength()) + qint64(a->dataLength());
    }
    // The 4-byte CRC must end the file exactly.
    QCOMPARE(trailer + 4, file.bytes().size());
}

} // namespace

class TestUpdateFileModel : public QObject {
    Q_OBJECT

private slots:
    void checksumsKnownAnswers();
    void byteReaderRangesAreOverflowSafe();

    void roundTripKeepsEveryField();
    void blockCount_data();
    void blockCount();
    void textFields_data();
    void textFields();
    void headerChangesWithFixedCrcAccepted_data();
    void headerChangesWithFixedCrcAccepted();
    void noAreas_data();
    void noAreas();
    void areaWithoutSectors();
    void negativeSectorCountGivesNoSectors_data();
    void negativeSectorCountGivesNoSectors();

    void lyingHeadersRefused_data();
    void lyingHeadersRefused();
    void everyPrefixRefused();
    void everyHeaderByteMutated();

    void loadFromPathAndMissingPath();
    void notAnUpdateFileIsNotRead_data();
    void notAnUpdateFileIsNotRead();
    void clearDeletesAreasAndSectors();
    void secondLoadReplacesTheFirst();
    void failedLoadKeepsParsedAreasUntilClear();
};

void TestUpdateFileModel::checksumsKnownAnswers()
{
    // "123456789" is the usual check input for CRC-32, and 0xCBF43926 is its check value.
    QCOMPARE(updateFileCrc32("123456789"), 0xCBF43926u);
    QCOMPARE(updateFileCrc32(QByteArrayView()), 0u);
    // The sector checksum is the negated byte sum. For 1, 2, 3 the sum is 6, giving 0x100 - 6 =
    // 0xFA; 0x80 + 0x80 wraps to 0, giving 0.
    QCOMPARE(sectorChecksum(QByteArrayView()), quint8(0));
    QCOMPARE(sectorChecksum(QByteArray("\x01\x02\x03", 3)), quint8(0xFA));
    QCOMPARE(sectorChecksum(QByteArray("\x80\x80", 2)), quint8(0));
    const QByteArray data = QByteArray(1000, '\xFF');
    quint8 sum = sectorChecksum(data);
    // Adding every data byte to the checksum must wrap to zero, which is what a negated sum gives.
    for (const char c : data)
        sum = quint8(sum + quint8(c));
    QCOMPARE(sum, quint8(0));
}

void TestUpdateFileModel::byteReaderRangesAreOverflowSafe()
{
    const QByteArray bytes("\x01\x02\x03\x04\x05", 5);
    const ByteReader in(bytes);
    // Positions and lengths near the qint64 maximum would overflow a plain pos + len check.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // A range ending exactly at the end is inside, including an empty one at position 5. Ranges
    // past the end, overflowing ranges and negative starts are not.
    QVERIFY(in.contains(0, 5));
    QVERIFY(in.contains(5, 0));
    QVERIFY(!in.contains(1, 5));
    QVERIFY(!in.contains(kMax, 1));
    QVERIFY(!in.contains(1, kMax));
    QVERIFY(!in.contains(-1, 2));
    // Little-endian: bytes 02 03 04 05 from offset 1 read as 0x05040302, and 04 05 from offset 3
    // read as 0x0504.
    QCOMPARE(in.u32(1), 0x05040302u);
    QCOMPARE(in.u16(3), quint16(0x0504));
    QCOMPARE(in.u32(2), 0u); // would run past the end
    // An out-of-range read gives 0, and an out-of-range copy gives an empty array rather than
    // partial data.
    QCOMPARE(in.u16(kMax), quint16(0));
    QVERIFY(in.copy(3, 3).isEmpty());
}

void TestUpdateFileModel::roundTripKeepsEveryField()
{
    const ImageDescription d = smallDescription();
    const QByteArray image = writeUpdateImage(d);
    // kTrailer is where the 4-byte CRC starts.
    QCOMPARE(image.size(), kTrailer + 4);
    UpdateFile file;
    QVERIFY2(file.loadBytes(image), qPrintable(file.errorString()));
    // A successful load leaves no error message.
    QVERIFY(file.errorString().isEmpty());
    verifyConsistent(file);
    QCOMPARE(file.data().common().formatVersion(), QString::fromLatin1("V0.01\0\0\0", 8));
    QCOMPARE(file.data().areaCount(), 2u);
    QCOMPARE(file.areaCount(), 2);
    const qint64 starts[] = {kArea0, kArea1};
    for (int i = 0; i < 2; ++i) {
        const AreaDescription& want = d.areas[size_t(i)];
        const UFAreaData* a = file.area(i);
        QCOMPARE(a->fileOffset(), starts[i]);
        // 84 bytes of fixed fields plus 16 bytes per sector.
        QCOMPARE(a->headerLength(), quint32(84 + 16 * want.sectors.size()));
        QCOMPARE(a->modelName(), QString::fromLatin1(want.modelName));
        QCOMPARE(a->areaName(), QString::fromLatin1(want.areaName));
        QCOMPARE(a->version(), QString::fromLatin1(want.version));
        QCOMPARE(a->reservedText(), QString::fromLatin1(want.reservedText));
        QCOMPARE(a->reserved1(), want.reserved1);
        QCOMPARE(a->reserved2(), want.reserved2);
        QCOMPARE(a->blockSize(), want.blockSize);
        QCOMPARE(a->sectorCount(), qint16(want.sectors.size()));
        // Both areas load selected, and deselecting one below leaves the other selected.
        QVERIFY(a->selected());
        quint32 dataLength = 0;
        for (size_t j = 0; j < want.sectors.size(); ++j) {
            const SectorDescription& ws = want.sectors[j];
            const UFSector* s = a->sector(int(j));
            QCOMPARE(s->sectorNumber(), ws.number);
            QCOMPARE(s->eraseTime(), ws.eraseTime);
            QCOMPARE(s->writeTime(), ws.writeTime);
            QCOMPARE(s->size(), qint32(ws.data.size()));
            QCOMPARE(s->data(), ws.data);
            QCOMPARE(s->checksum(), sectorChecksum(ws.data));
            dataLength += quint32(ws.data.size());
        }
        QCOMPARE(a->dataLength(), dataLength);
        // Indices outside the list give null at both ends, for sectors here and for areas below.
        QCOMPARE(a->sector(-1), nullptr);
        QCOMPARE(a->sector(a->sectorListSize()), nullptr);
    }
    QCOMPARE(file.area(-1), nullptr);
    QCOMPARE(file.area(2), nullptr);

    file.area(1)->setSelected(false);
    QVERIFY(!file.area(1)->selected());
    QVERIFY(file.area(0)->selected());
}

void TestUpdateFileModel::blockCount_data()
{
    // Blocks are the ceiling of size over block size: 4097 bytes need 2 blocks of 4096, an empty
    // sector needs none, and 9 bytes in a block of 2^31 still need one.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<quint32>("blockSize");
    QTest::addColumn<int>("blocks");
    QTest::newRow("5000 in 4096: 4096 + 904") << qint64(5000) << 4096u << 2;
    QTest::newRow("exactly one block") << qint64(4096) << 4096u << 1;
    QTest::newRow("one byte over") << qint64(4097) << 4096u << 2;
    QTest::newRow("one byte") << qint64(1) << 4096u << 1;
    QTest::newRow("empty sector") << qint64(0) << 4096u << 0;
    QTest::newRow("main sector") << qint64(65536) << 4096u << 16;
    QTest::newRow("block size 1") << qint64(7) << 1u << 7;
    QTest::newRow("block size above 2^31") << qint64(9) << 0x80000000u << 1;
}

void TestUpdateFileModel::blockCount()
{
    QFETCH(qint64, size);
    QFETCH(quint32, blockSize);
    QFETCH(int, blocks);
    UpdateFile file;
    // oneSector builds a single area with one sector of size bytes, cut into blockSize blocks; the
    // sizes here include 0 and 65536.
    QVERIFY2(file.loadBytes(writeUpdateImage(oneSector(size, blockSize))), qPrintable(file.errorString()));
    const UFSector* s = file.area(0)->sector(0);
    QCOMPARE(s->size(), qint32(size));
    QCOMPARE(s->data().size(), size);
    QCOMPARE(s->blockCount(), blocks);
}

void TestUpdateFileModel::textFields_data()
{
    QTest::addColumn<QByteArray>("modelName");
    QTest::addColumn<QByteArray>("areaName");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("reservedText");
    QTest::newRow("trailing blank kept") << QByteArray("KX40") << QByteArray("BOOT") << QByteArray("V2.00 ")
                                         << QByteArray();
    // Each text fills its field completely, 16 bytes for the model, 8 for the area and version,
    // and 32 for the reserved text, so no terminating NUL fits.
    QTest::newRow("eight-character version, full fields")
        << QByteArray("KX40T-0123456789") << QByteArray("ABCDEFGH") << QByteArray("V2.00.01")
        << QByteArray("0123456789abcdef0123456789ABCDEF");
    QTest::newRow("empty texts") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    // Bytes above 0x7F must come back as the same Latin-1 characters.
    QTest::newRow("Latin-1") << QByteArray("K\xC4X") << QByteArray("M\xC9IN") << QByteArray("\xB5V1")
                             << QByteArray("\xFF");
}

void TestUpdateFileModel::textFields()
{
    QFETCH(QByteArray, modelName);
    QFETCH(QByteArray, areaName);
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, reservedText);
    ImageDescription d = oneSector(10, 4);
    AreaDescription& a = d.areas[0];
    a.modelName = modelName;
    a.areaName = areaName;
    a.version = version;
    a.reservedText = reservedText;
    UpdateFile file;
    QVERIFY2(file.loadBytes(writeUpdateImage(d)), qPrintable(file.errorString()));
    const UFAreaData* area = file.area(0);
    QCOMPARE(area->modelName(), QString::fromLatin1(modelName));
    QCOMPARE(area->areaName(), QString::fromLatin1(areaName));
    QCOMPARE(area->version(), QString::fromLatin1(version));
    // The length check shows that the trailing blank is kept and no padding is added.
    QCOMPARE(area->version().size(), version.size());
    QCOMPARE(area->reservedText(), QString::fromLatin1(reservedText));
}

void TestUpdateFileModel::headerChangesWithFixedCrcAccepted_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QByteArray>("replacement");
    // The magic, the format version, a model name, the last byte of the first sector entry in area
    // 0, and three bytes of the first sector entry in area 1.
    QTest::newRow("magic") << qint64(0) << QByteArray("XXXXXXXX");
    QTest::newRow("format version") << qint64(8) << QByteArray("V9.99abc");
    QTest::newRow("model name") << kArea0 + 8 << QByteArray("OTHER");
    QTest::newRow("sector checksum") << kArea0 + 84 + 15 << QByteArray("\x5A");
    QTest::newRow("sector entry reserved bytes") << kArea1 + 84 + 12 << QByteArray("\x01\x02\x03");
}

// Only the size and the CRC are validated; everything else loads as it stands.
void TestUpdateFileModel::headerChangesWithFixedCrcAccepted()
{
    QFETCH(qint64, offset);
    QFETCH(QByteArray, replacement);
    QByteArray image = smallImage();
    // Overwrites replacement.size() bytes in place, so the image keeps its length.
    image.replace(offset, replacement.size(), replacement);
    UpdateFile file;
    QVERIFY(!file.loadBytes(image)); // the old CRC no longer fits
    rewriteCrc(image);
    QVERIFY2(file.loadBytes(image), qPrintable(file.errorString()));
    verifyConsistent(file);
    QCOMPARE(file.areaCount(), 2);
    // The format version is whatever bytes stand at offsets 8 to 15.
    QCOMPARE(file.data().common().formatVersion(), QString::fromLatin1(image.mid(8, 8)));
}

void TestUpdateFileModel::noAreas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    // An empty description writes just the 20-byte header and its CRC, 24 bytes.
    QByteArray header = writeUpdateImage(ImageDescription());
    QTest::newRow("24 bytes, CRC of the header") << header << true;
    // One extra byte between header and CRC: the CRC is correct, but 25 bytes disagree with the
    // size that zero areas imply.
    QByteArray longer = header.left(20) + QByteArray(1, '\0') + QByteArray(4, '\0');
    rewriteCrc(longer);
    QTest::newRow("25 bytes, CRC recomputed") << longer << false;
    QByteArray wrongCrc = header;
    // Flips one bit in the CRC's last byte.
    wrongCrc[23] = char(wrongCrc[23] ^ 0x01);
    QTest::newRow("24 bytes, wrong CRC") << wrongCrc << false;
    QTest::newRow("header without CRC") << header.left(20) << false;
    QTest::newRow("shorter than the header") << header.left(19) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestUpdateFileModel::noAreas()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    UpdateFile file;
    QCOMPARE(file.loadBytes(bytes), valid);
    // No areas are created either way, and a message is set only on failure.
    QCOMPARE(file.areaCount(), 0);
    QCOMPARE(file.errorString().isEmpty(), valid);
}

void TestUpdateFileModel::areaWithoutSectors()
{
    ImageDescription d = smallDescription();
    AreaDescription empty;
    empty.areaName = "DICE";
    empty.blockSize = 0; // no sectors, so nothing needs cutting into blocks
    // The empty area goes first so that the areas after it must start at shifted offsets.
    d.areas.insert(d.areas.begin(), empty);
    UpdateFile file;
    QVERIFY2(file.loadBytes(writeUpdateImage(d)), qPrintable(file.errorString()));
    verifyConsistent(file);
    QCOMPARE(file.areaCount(), 3);
    QCOMPARE(file.area(0)->sectorCount(), qint16(0));
    QCOMPARE(file.area(0)->sectorListSize(), 0);
    QCOMPARE(file.area(0)->rawHeader().size(), 84);
    // The empty area occupies only its 84-byte header, so BOOT starts at 20 + 84 = 104.
    QCOMPARE(file.area(1)->fileOffset(), 20 + 84);
    QCOMPARE(file.area(1)->areaName(), QStringLiteral("BOOT"));
}

void TestUpdateFileModel::negativeSectorCountGivesNoSectors_data()
{
    QTest::addColumn<quint16>("sectorCount");
    // Read as signed 16-bit values these are -32768 and -1.
    QTest::newRow("0x8000") << quint16(0x8000);
    QTest::newRow("0xFFFF") << quint16(0xFFFF);
}

// The count is read as signed: 0x8000 and above give an area without sectors.
void TestUpdateFileModel::negativeSectorCountGivesNoSectors()
{
    QFETCH(quint16, sectorCount);
    QByteArray image = smallImage();
    // The first area's sector count is the 16-bit field at offset 80 of its header; the CRC is
    // rewritten so this change is the only one seen.
    storeU16(image, kArea0 + 80, sectorCount);
    rewriteCrc(image);
    UpdateFile file;
    QVERIFY2(file.loadBytes(image), qPrintable(file.errorString()));
    verifyConsistent(file);
    QCOMPARE(file.area(0)->sectorCount(), qint16(sectorCount));
    QCOMPARE(file.area(0)->sectorListSize(), 0);
    QCOMPARE(file.area(0)->sector(0), nullptr);
    // The second area is still found from the first area's header and data lengths, so its two
    // sectors load unchanged.
    QCOMPARE(file.area(1)->sectorListSize(), 2);
}

void TestUpdateFileModel::lyingHeadersRefused_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("value");
    // Offsets used: the area count at 16. In an area header, the header length at 0, the data
    // length at 4, the block size at 68 and the 16-bit sector count at 80. In each 16-byte sector
    // entry, the size at 8.
    QTest::newRow("area count 2^32-1") << qint64(16) << 4 << 0xFFFFFFFFu;
    QTest::newRow("area count one too many") << qint64(16) << 4 << 3u;
    QTest::newRow("header length 2^32-1") << kArea0 << 4 << 0xFFFFFFFFu;
    QTest::newRow("header length shorter than fixed fields") << kArea0 << 4 << 16u;
    // Two sectors need 84 + 2 * 16 = 116 header bytes, so 100 leaves the table short.
    QTest::newRow("header length shorter than sector table") << kArea0 << 4 << quint32(84 + 16);
    QTest::newRow("data length 2^32-1") << kArea0 + 4 << 4 << 0xFFFFFFFFu;
    QTest::newRow("data length 2^31-1") << kArea0 + 4 << 4 << 0x7FFFFFFFu;
    // One byte more data than the last area holds would overlap the CRC.
    QTest::newRow("last area runs into the CRC") << kArea1 + 4 << 4 << quint32(kArea1DataLength + 1);
    QTest::newRow("sector count 0x7FFF") << kArea0 + 80 << 2 << 0x7FFFu;
    QTest::newRow("sector count one too many") << kArea1 + 80 << 2 << 3u;
    QTest::newRow("block size 0 with sectors") << kArea0 + 68 << 4 << 0u;
    QTest::newRow("sector size 2^32-1") << kArea0 + 84 + 8 << 4 << 0xFFFFFFFFu;
    QTest::newRow("sector size 2^31") << kArea0 + 84 + 8 << 4 << 0x80000000u;
    QTest::newRow("sector size 2^31-1") << kArea0 + 84 + 8 << 4 << 0x7FFFFFFFu;
    // The second sector of area 0 follows 40 bytes of data in a 56-byte area, so 16 fits and 17
    // runs one byte over.
    QTest::newRow("sector runs past its area") << kArea0 + 84 + 16 + 8 << 4 << quint32(16 + 1);
    QTest::newRow("last sector runs past the file") << kArea1 + 84 + 16 + 8 << 4 << 1000u;
}

// Patched with the CRC fixed, so only the declared extents can make the loader refuse.
void TestUpdateFileModel::lyingHeadersRefused()
{
    QFETCH(qint64, offset);
    QFETCH(int, width);
    QFETCH(quint32, value);
    QByteArray image = smallImage();
    if (width == 2)
        storeU16(image, offset, quint16(value));
    else
        storeU32(image, offset, value);
    rewriteCrc(image);
    UpdateFile file;
    QVERIFY(!file.loadBytes(image));
    QVERIFY(!file.errorString().isEmpty());
    // Even the row declaring 2^32-1 areas may leave no more than three in the model.
    QVERIFY(file.areaCount() <= 3);
}

void TestUpdateFileModel::everyPrefixRefused()
{
    const QByteArray image = smallImage();
    UpdateFile file;
    // Every strict prefix, from empty to one byte short, must be refused as cut.
    for (qint64 length = 0; length < image.size(); ++length) {
        QByteArray prefix = image.left(length);
        QVERIFY2(!file.loadBytes(prefix), qPrintable(QStringLiteral("prefix of %1 bytes").arg(length)));
        // rewriteCrc needs at least four bytes to hold the CRC. With a matching CRC a prefix still
        // fails, because its headers claim more bytes than it has.
        if (length >= 4) {
            rewriteCrc(prefix);
            QVERIFY2(!file.loadBytes(prefix),
                     qPrintable(QStringLiteral("prefix of %1 bytes, CRC fixed").arg(length)));
        }
    }
}

// A cheap fuzz of the header, area headers and sector tables: whatever the loader accepts must
// be self-consistent, and nothing may be read out of bounds (the sanitizer build checks that).
void TestUpdateFileModel::everyHeaderByteMutated()
{
    const QByteArray image = smallImage();
    // The three header regions are the 20-byte file header and each area's header including its
    // sector table; sector data is never mutated.
    const qint64 headerEnds[] = {20, kArea0 + kArea0HeaderLength, kArea1 + kArea1HeaderLength};
    const qint64 headerStarts[] = {0, kArea0, kArea1};
    // 0, 1, 0x7F, 0x80 and 0xFF hit zero, the smallest nonzero value, and both sides of a byte's
    // sign bit.
    const quint8 values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    UpdateFile file;
    int accepted = 0;
    int refused = 0;
    for (int region = 0; region < 3; ++region) {
        for (qint64 offset = headerStarts[region]; offset < headerEnds[region]; ++offset) {
            for (const quint8 v : values) {
                QByteArray mutated = image;
                mutated[offset] = char(v);
                rewriteCrc(mutated);
                if (file.loadBytes(mutated)) {
                    ++accepted;
                    verifyConsistent(file);
                    // QVERIFY inside verifyConsistent only returns from that helper, so the loop
                    // goes on; this warning names the mutation that made it fail.
                    if (QTest::currentTestFailed())
                        qWarning("after setting offset %lld to 0x%02x", offset, v);
                } else {
                    ++refused;
                    QVERIFY(!file.errorString().isEmpty());
                }
            }
        }
    }
    // Both outcomes must occur, which shows the mutations reached both the accepting and the
    // refusing paths.
    QVERIFY(accepted > 0);
    QVERIFY(refused > 0);
}

void TestUpdateFileModel::loadFromPathAndMissingPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    const QByteArray image = smallImage();
    QCOMPARE(out.write(image), image.size());
    out.close();

    UpdateFile file;
    QVERIFY2(file.load(path), qPrintable(file.errorString()));
    // bytes() holds the file content exactly as read.
    QCOMPARE(file.bytes(), image);
    QCOMPARE(file.areaCount(), 2);

    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    QVERIFY(!file.load(missing));
    // The message names the missing path.
    QVERIFY(file.errorString().contains(missing));
    QCOMPARE(file.bytes(), image); // untouched
    QCOMPARE(file.areaCount(), 2);
    // A directory path is refused as well.
    QVERIFY(!file.load(dir.path())); // a directory is not a file
}

void TestUpdateFileModel::notAnUpdateFileIsNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    // The FIFO and the device are refused for their type, and the last file for a size one byte
    // above the limit the message names.
    QTest::newRow("fifo") << "fifo" << "is not a regular file";
    QTest::newRow("device") << "device" << "is not a regular file";
    QTest::newRow("one byte too large") << "large" << "more than the 4294967295 bytes an update file can be";
}

// What cannot be an update file is refused at once, from what the file system says, before
// anything is read: no waiting for a FIFO's writer, no reading a device or a huge file.
void TestUpdateFileModel::notAnUpdateFileIsNotRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(kind);
    if (kind == QLatin1String("fifo")) {
        // mkfifo returns 0 on success. Opening this FIFO for reading would wait for a writer that
        // never comes.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (kind == QLatin1String("device")) {
        // /dev/zero is a character device that never reaches end of file.
        path = QStringLiteral("/dev/zero");
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(UpdateFileLayout::kMaxFileSize + 1)); // sparse: no disk needed
    }

    // On a thread of its own, so a load that blocks fails here instead of hanging the suite.
    struct Result {
        // Defaults to loaded, so a result that was never filled in cannot pass as a refusal.
        bool loaded = true;
        QString error;
    };
    // The promise is shared with the detached thread, which outlives this function if the load
    // hangs, so the thread holds its own reference.
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    // Detached because a load blocked on the FIFO could never be joined.
    std::thread([promise, path] {
        UpdateFile file;
        Result r;
        r.loaded = file.load(path);
        r.error = file.errorString();
        promise->set_value(r);
    }).detach();
    // After ten seconds the test fails and leaves the thread running.
    QVERIFY2(future.wait_for(std::chrono::seconds(10)) == std::future_status::ready, "the load did not return");
    const Result r = future.get();
    QVERIFY(!r.loaded);
    // The message must name both the path and the reason.
    QVERIFY2(r.error.contains(path), qPrintable(r.error));
    QVERIFY2(r.error.contains(why), qPrintable(r.error));
}

void TestUpdateFileModel::clearDeletesAreasAndSectors()
{
    UpdateFile file;
    QVERIFY(file.loadBytes(smallImage()));
    // QPointer turns null when its object is deleted, which shows whether clear destroyed the area
    // and the sector.
    const QPointer<UFAreaData> area = file.area(1);
    const QPointer<UFSector> sector = file.area(1)->sector(1);
    QVERIFY(area && sector);
    // Neither object has a QObject parent, so the model itself must delete them.
    QVERIFY(!area->parent() && !sector->parent());
    file.clear();
    QVERIFY(area.isNull());
    QVERIFY(sector.isNull());
    QCOMPARE(file.areaCount(), 0);
    // The parsed header's area count is reset as well as the list.
    QCOMPARE(file.data().areaCount(), 0u);
    QCOMPARE(file.area(0), nullptr);
    file.clear(); // clearing an empty model is harmless
    QCOMPARE(file.areaCount(), 0);
}

void TestUpdateFileModel::secondLoadReplacesTheFirst()
{
    UpdateFile file;
    QVERIFY(file.loadBytes(smallImage()));
    const QPointer<UFAreaData> first = file.area(0);
    // The second load deletes the first load's areas, so the pointer kept from the first load
    // becomes null.
    QVERIFY(file.loadBytes(writeUpdateImage(oneSector(100, 16))));
    QVERIFY(first.isNull());
    QCOMPARE(file.areaCount(), 1);
    QCOMPARE(file.area(0)->sector(0)->size(), 100);
}

void TestUpdateFileModel::failedLoadKeepsParsedAreasUntilClear()
{
    QByteArray image = smallImage();
    storeU32(image, kArea1 + 84 + 16 + 8, 1000); // second area's last sector runs past the file
    rewriteCrc(image);
    UpdateFile file;
    // The refusal comes from the second area's last sector.
    QVERIFY(!file.loadBytes(image));
    QVERIFY2(file.errorString().contains(QLatin1String("area 1")), qPrintable(file.errorString()));
    // Areas and sectors parsed before the bad sector stay in the model after the failed load,
    // until clear.
    QCOMPARE(file.areaCount(), 2);
    QCOMPARE(file.area(0)->sectorListSize(), 2);
    QCOMPARE(file.area(1)->sectorListSize(), 1); // the sector before the bad one
    file.clear();
    QCOMPARE(file.areaCount(), 0);
}

QTEST_GUILESS_MAIN(TestUpdateFileModel)
#include "tst_updatefile_model.moc"
