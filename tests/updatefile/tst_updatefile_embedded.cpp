// The program's embedded resources: the update file as the updater loads it, and the icon.

#include "resources/Resources.h"
#include "tools/UpdateImageWriter.h"
#include "updatefile/Checksums.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QResource>
#include <QTest>

namespace {

// The Qt resource path of the embedded update image. kImageSize is its length for the default
// build, checked only when KX40T_DEFAULT_EMBEDDED_IMAGE is set.
const QString kImage = QStringLiteral(":/upd_mini_boot_main.bin");
constexpr qint64 kImageSize = 1114624;

// Returns the whole file, or an empty array if it cannot be opened, so a missing file shows as a
// mismatch rather than an error.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEmbeddedImage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void resourcesRegisteredByLinking();
    void imageIsStoredAsIs();
    void imageMatchesTheBuiltFile();
    void imageLoads();
    void layout_data();
    void layout();
    void alteredCopiesRefused_data();
    void alteredCopiesRefused();
    void changedMagicWithFixedCrcAccepted();
    void icon();
    void inspectReportsValidImage();

private:
    // The image as read from the resource in initTestCase; later tests compare against it or alter
    // copies of it.
    QByteArray m_bytes;
};

void TestEmbeddedImage::initTestCase()
{
    // Checked before anything calls kx40tInitResources(): linking alone must register them.
    QVERIFY(QFile::exists(kImage));
    m_bytes = readFile(kImage);
    QVERIFY(!m_bytes.isEmpty());
}

void TestEmbeddedImage::resourcesRegisteredByLinking()
{
    QVERIFY(QFile::exists(QStringLiteral(":/icon.png")));
    kx40tInitResources(); // a second registration changes nothing
    kx40tInitResources();
    QCOMPARE(readFile(kImage), m_bytes);
}

// Stored without compression, so loading it at start needs no inflating: the program's data
// holds the image's bytes as they are.
void TestEmbeddedImage::imageIsStoredAsIs()
{
    QResource resource(kImage);
    QVERIFY(resource.isValid());
    // Both sizes equal the file length and data() points at exactly those bytes; fromRawData wraps
    // them without copying.
    QCOMPARE(resource.uncompressedSize(), m_bytes.size());
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    QCOMPARE(resource.size(), m_bytes.size());
    QCOMPARE(QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), int(resource.size())), m_bytes);
}

void TestEmbeddedImage::imageMatchesTheBuiltFile()
{
    // The resource must be byte-identical to the file named by KX40T_EMBEDDED_IMAGE_PATH.
    QCOMPARE(m_bytes, readFile(QStringLiteral(KX40T_EMBEDDED_IMAGE_PATH)));
}

void TestEmbeddedImage::imageLoads()
{
    UpdateFile file;
    QVERIFY2(file.load(kImage), qPrintable(file.errorString()));
    QVERIFY(file.areaCount() > 0);
    // After loading, every area starts selected.
    for (int i = 0; i < file.areaCount(); ++i)
        QVERIFY(file.area(i)->selected());
    // The build generates the same bytes every time.
    if (KX40T_DEFAULT_EMBEDDED_IMAGE)
        QCOMPARE(updateFileCrc32(m_bytes.left(m_bytes.size() - 4)), 0xFE62C86Fu);
}

// BOOT starts at 20 with a 148-byte header, so its data runs from 168 to 168+65536-1 = 65703. MAIN
// follows at 65704 with a 340-byte header, so its data runs from 66044 to 66044+1048576-1 =
// 1114619. The 4-byte trailer brings the total to 1114624, which is kImageSize. Block counts are
// sector size over 4096, for example 16384/4096 = 4.
void TestEmbeddedImage::layout_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<quint32>("headerLength");
    QTest::addColumn<quint32>("dataLength");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QList<int>>("blocks");
    QTest::addColumn<qint64>("dataFirst");
    QTest::addColumn<qint64>("dataLast");
    QTest::newRow("BOOT") << 0 << QStringLiteral("BOOT") << qint64(20) << 148u << 65536u
                          << QList<int>{0, 1, 2, 3} << QList<int>{16384, 8192, 8192, 32768}
                          << QList<int>{4, 2, 2, 8} << qint64(168) << qint64(65703);
    QList<int> numbers;
    for (int n = 4; n <= 19; ++n)
        numbers << n;
    QTest::newRow("MAIN") << 1 << QStringLiteral("MAIN") << qint64(65704) << 340u << 1048576u << numbers
                          << QList<int>(16, 65536) << QList<int>(16, 16) << qint64(66044) << qint64(1114619);
}

// The worked layout the updater is built around; a maintainer's image may differ.
void TestEmbeddedImage::layout()
{
    if (!KX40T_DEFAULT_EMBEDDED_IMAGE)
        QSKIP("a maintainer's image is embedded");
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(qint64, offset);
    QFETCH(quint32, headerLength);
    QFETCH(quint32, dataLength);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, blocks);
    QFETCH(qint64, dataFirst);
    QFETCH(qint64, dataLast);

    UpdateFile file;
    QVERIFY2(file.load(kImage), qPrintable(file.errorString()));
    QCOMPARE(file.bytes().size(), kImageSize);
    QCOMPARE(file.bytes().left(8), QByteArray("MMPFUPDD"));
    QCOMPARE(file.data().common().formatVersion(), QString::fromLatin1("V0.01\0\0\0", 8));
    QCOMPARE(file.areaCount(), 2);

    const UFAreaData* a = file.area(index);
    QCOMPARE(a->fileOffset(), offset);
    QCOMPARE(a->areaName(), name);
    QCOMPARE(a->modelName(), QStringLiteral("KX40"));
    QCOMPARE(a->version(), QStringLiteral("V2.00 "));
    QCOMPARE(a->headerLength(), headerLength);
    QCOMPARE(a->dataLength(), dataLength);
    QCOMPARE(a->reserved1(), 0u);
    QCOMPARE(a->reservedText(), QString());
    QCOMPARE(a->blockSize(), 4096u);
    QCOMPARE(a->sectorCount(), qint16(numbers.size()));
    QCOMPARE(a->reserved2(), quint16(100));
    QCOMPARE(a->rawHeader(), file.bytes().mid(offset, headerLength));
    QVERIFY(a->selected());
    QCOMPARE(a->sectorListSize(), numbers.size());
    QCOMPARE(a->sector(0)->dataOffset(), dataFirst);
    for (int j = 0; j < numbers.size(); ++j) {
        const UFSector* s = a->sector(j);
        QCOMPARE(int(s->sectorNumber()), numbers[j]);
        QCOMPARE(s->size(), sizes[j]);
        QCOMPARE(s->blockCount(), blocks[j]);
        QCOMPARE(s->eraseTime(), quint16(100));
        QCOMPARE(s->writeTime(), quint16(100));
        QCOMPARE(s->checksum(), sectorChecksum(s->data()));
        // Firmware-like content, not a fill pattern.
        QVERIFY(s->data().count(s->data().at(0)) < s->data().size() / 2);
    }
    const UFSector* last = a->sector(a->sectorListSize() - 1);
    // The last sector's final byte is the area's last data byte, so the area ends exactly where
    // its sectors do.
    QCOMPARE(last->dataOffset() + last->size() - 1, dataLast);
}

// Each row alters the image once. Some rows flip the low bit at one offset: the start, the area
// count, the first area's header, mid-data, or around the 4-byte trailer. Others add or drop a
// byte at the end, or drop or insert one before the trailer and then run rewriteCrc, so the CRC
// alone does not refuse them.
void TestEmbeddedImage::alteredCopiesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const qint64 trailer = m_bytes.size() - 4;
    auto flipped = [this](qint64 offset) {
        QByteArray copy = m_bytes;
        copy[offset] = char(copy[offset] ^ 0x01);
        return copy;
    };
    QTest::newRow("first byte") << flipped(0);
    QTest::newRow("area count") << flipped(16);
    QTest::newRow("first area's header") << flipped(20 + 72);
    QTest::newRow("sector data") << flipped(m_bytes.size() / 2);
    QTest::newRow("last byte before the trailer") << flipped(trailer - 1);
    QTest::newRow("trailer first byte") << flipped(trailer);
    QTest::newRow("trailer last byte") << flipped(trailer + 3);
    QTest::newRow("one byte more") << m_bytes + QByteArray(1, '\0');
    QTest::newRow("one byte less") << m_bytes.left(m_bytes.size() - 1);
    QByteArray shorter = m_bytes;
    shorter.remove(trailer - 1, 1);
    rewriteCrc(shorter);
    QTest::newRow("one data byte less, CRC recomputed") << shorter;
    QByteArray longer = m_bytes;
    longer.insert(trailer, '\0');
    rewriteCrc(longer);
    QTest::newRow("one data byte more, CRC recomputed") << longer;
}

void TestEmbeddedImage::alteredCopiesRefused()
{
    QFETCH(QByteArray, bytes);
    UpdateFile file;
    // The same object accepts the original first, so the refusal comes from the change; a refused
    // load must also set an error string.
    QVERIFY(file.loadBytes(m_bytes));
    QVERIFY(!file.loadBytes(bytes));
    QVERIFY(!file.errorString().isEmpty());
}

// The loader does not check the first eight bytes against "MMPFUPDD". It refuses the changed copy
// only until the CRC is rewritten, then accepts it and keeps the bytes as given.
void TestEmbeddedImage::changedMagicWithFixedCrcAccepted()
{
    QByteArray copy = m_bytes;
    copy.replace(0, 8, "NOTMAGIC");
    UpdateFile file;
    QVERIFY(!file.loadBytes(copy));
    rewriteCrc(copy);
    QVERIFY2(file.loadBytes(copy), qPrintable(file.errorString()));
    QCOMPARE(file.bytes().left(8), QByteArray("NOTMAGIC"));
}

void TestEmbeddedImage::icon()
{
    const QImage image(QStringLiteral(":/icon.png"));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(128, 128));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);     // transparent corner
    QCOMPARE(qAlpha(image.pixel(64, 84)), 255); // opaque body
    // The resource icon must also match the file at KX40T_ICON_PATH byte for byte.
    QCOMPARE(readFile(QStringLiteral(":/icon.png")), readFile(QStringLiteral(KX40T_ICON_PATH)));
}

// Runs the image tool with --inspect on the embedded file and waits up to 60 s. The tool must exit
// 0, report the size in bytes, and make "valid" its last line. For the default image the block
// total is 4+2+2+8 = 16 for BOOT plus 16*16 = 256 for MAIN, 272 in all.
void TestEmbeddedImage::inspectReportsValidImage()
{
    QProcess p;
    p.start(QStringLiteral(KX40T_MKIMAGE_PATH), {QStringLiteral("--inspect"), QStringLiteral(KX40T_EMBEDDED_IMAGE_PATH)});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY(out.contains(QStringLiteral("size: %1 bytes").arg(m_bytes.size())));
    QCOMPARE(out.trimmed().section(QLatin1Char('\n'), -1), QStringLiteral("valid"));
    if (KX40T_DEFAULT_EMBEDDED_IMAGE)
        QVERIFY2(out.contains(QLatin1String("blocks in all: 272")), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestEmbeddedImage)
#include "tst_updatefile_embedded.moc"
