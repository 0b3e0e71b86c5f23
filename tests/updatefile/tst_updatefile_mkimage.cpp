// kx40t-mkimage: the firmware generator, the JSON description, the image writer, the inspector
// and the command line itself.

#include "tools/FirmwareGenerator.h"
#include "tools/ImageDescriptionJson.h"
#include "tools/UpdateFileInspector.h"
#include "tools/UpdateImageWriter.h"
#include "updatefile/Checksums.h"
#include "updatefile/ImageFixtures.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two areas that cover each way a sector gets its bytes. BOOT sector 0 is 5000 generated bytes
// from seed 42. BOOT sector 1 names sector1.bin directly and overrides its checksum with 5. MAIN
// sector 4 reads sub/sector4.bin through a data object, and its size 3 matches the three bytes
// init writes there. BOOT sets every reserved field and keeps a trailing blank in its version;
// MAIN leaves the reserved fields out so their defaults can be checked.
const char kDescription[] = R"({
  "formatVersion": "V0.02",
  "areas": [
    { "model": "KX40", "name": "BOOT", "version": "V2.00 ", "blockSize": 4096,
      "reserved1": 7, "reservedText": "loader", "reserved2": 100,
      "sectors": [
        { "number": 0, "eraseTime": 100, "writeTime": 90, "size": 5000, "data": { "seed": 42 } },
        { "number": 1, "eraseTime": 80, "writeTime": 70, "data": "sector1.bin", "checksum": 5 }
      ] },
    { "model": "KX40", "name": "MAIN", "version": "V2.10", "blockSize": 1024,
      "sectors": [
        { "number": 4, "eraseTime": 100, "writeTime": 100, "size": 3, "data": { "file": "sub/sector4.bin" } }
      ] }
  ]
})";

// True only if the file opened and every byte was written, so a short write also counts as failure
// and each QVERIFY around it catches a partial fixture.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as an empty array, so comparing a missing output with a
// non-empty image fails as an ordinary mismatch.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Result of one tool run: exitCode stays -1 and both texts stay empty when the process did not end
// normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool at the path given by the KX40T_MKIMAGE_PATH macro and waits up to 60 seconds. A
// timeout or a crash returns the default Run, whose exit code of -1 matches none of the expected
// codes, so the calling QCOMPARE fails instead of hanging. Both streams are read only after the
// process has finished and are decoded with the local 8-bit codec.
Run runTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KX40T_MKIMAGE_PATH), args);
    Run r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Trimming first drops the final newline, so section -1 returns the last real line: "size: 24
// bytes\nvalid\n" gives "valid" rather than an empty string.
QString lastLine(const QString& text)
{
    return text.trimmed().section(QLatin1Char('\n'), -1);
}

} // namespace

// init runs before each test function, so every test starts from a new temporary directory that
// holds the description and its two data files.
class TestMkImage : public QObject {
    Q_OBJECT

private slots:
    void init();

    void generatorIsDeterministic_data();
    void generatorIsDeterministic();
    void generatorIsStableAcrossReleases();
    void generatorLooksLikeFirmware();

    void descriptionRoundTrip();
    void descriptionErrors_data();
    void descriptionErrors();
    void writerRefusesOversizedFields_data();
    void writerRefusesOversizedFields();

    void inspectorListsEveryField();
    void inspectorExplainsInvalidFiles_data();
    void inspectorExplainsInvalidFiles();

    void toolBuildsTheDescribedImage();
    void toolExitCodes();

private:
    // Replaced in init; destroying the previous QTemporaryDir removes the previous test's files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMkImage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("sub")));
    // The length 5 is passed because the first byte is NUL, where the char* constructor alone
    // would stop. The description's "sector1.bin" sector and the "file size disagrees" row rely on
    // exactly these five bytes.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("sector1.bin")), QByteArray("\x00\x01\x02\xFE\xFF", 5)));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("sub/sector4.bin")), QByteArray("abc")));
    // Written last, after the files its sectors name, under the name that the round-trip and tool
    // tests open.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("image.json")), kDescription));
}

void TestMkImage::generatorIsDeterministic_data()
{
    // Rows cover an empty and a one-byte result, an odd size, a full 65536-byte sector, and the
    // largest seed, where seed + 1 in the test wraps to 0.
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty") << quint64(1) << qint64(0);
    QTest::newRow("one byte") << quint64(1) << qint64(1);
    QTest::newRow("odd size") << quint64(0) << qint64(4095);
    QTest::newRow("main sector") << quint64(1004) << qint64(65536);
    QTest::newRow("largest seed") << quint64(0xFFFFFFFFFFFFFFFFull) << qint64(333);
}

void TestMkImage::generatorIsDeterministic()
{
    QFETCH(quint64, seed);
    QFETCH(qint64, size);
    const QByteArray a = generateFirmware(seed, size);
    QCOMPARE(a.size(), size);
    QCOMPARE(generateFirmware(seed, size), a);
    // A shorter request is a prefix of a longer one, so sizes can change without reshuffling.
    QCOMPARE(generateFirmware(seed, size + 100).left(size), a);
    // The differing-seed check needs more than 16 bytes, so the 0- and 1-byte rows skip it. For
    // the largest seed it compares against seed 0 after unsigned wrap-around.
    if (size > 16)
        QVERIFY(generateFirmware(seed + 1, size) != a);
}

// Pinned: the embedded image is built from these bytes, so they must not change silently.
void TestMkImage::generatorIsStableAcrossReleases()
{
    // Checks a CRC-32 of each output rather than the bytes themselves, so 64 KiB and 16 KiB of
    // output are each pinned by one 32-bit value. Any change to the generated sequence shows up
    // here as a different value.
    QCOMPARE(updateFileCrc32(generateFirmware(1, 65536)), 0x8E92E7E7u);
    QCOMPARE(updateFileCrc32(generateFirmware(1000, 16384)), 0x5BE85750u);
}

void TestMkImage::generatorLooksLikeFirmware()
{
    const QByteArray data = generateFirmware(1004, 65536);
    // Each char is cast to quint8 before insertion, so bytes above 0x7F count as 128 to 255
    // instead of as negatives. 256 distinct values means every byte value occurs somewhere in the
    // 64 KiB.
    QSet<int> values;
    for (const char c : data)
        values.insert(quint8(c));
    QCOMPARE(values.size(), 256);
    // Compressible like code, so the compressed resource is smaller than the image.
    const qint64 packed = qCompress(data, 9).size();
    // For 65536 bytes the packed size must fall between 16384 and 58982, which is a quarter and
    // nine tenths of the input; the size is printed on failure.
    QVERIFY2(packed < data.size() * 9 / 10, qPrintable(QString::number(packed)));
    QVERIFY2(packed > data.size() / 4, qPrintable(QString::number(packed)));
}

void TestMkImage::descriptionRoundTrip()
{
    ImageDescription d;
    QString error;
    // Read through its file path, so the relative data paths in the description resolve against
    // the temporary directory.
    QVERIFY2(readImageDescription(m_dir->filePath(QStringLiteral("image.json")), &d, &error), qPrintable(error));
    const QByteArray image = writeUpdateImage(d, &error);
    QVERIFY2(!image.isEmpty(), qPrintable(error));

    UpdateFile file;
    QVERIFY2(file.loadBytes(image), qPrintable(file.errorString()));
    QCOMPARE(image.left(8), QByteArray("MMPFUPDD"));
    // The description gives five characters; the 8-byte field is padded with NULs, and the model
    // keeps them in the string.
    QCOMPARE(file.data().common().formatVersion(), QString::fromLatin1("V0.02\0\0\0", 8));
    QCOMPARE(file.areaCount(), 2);

    const UFAreaData* boot = file.area(0);
    QCOMPARE(boot->modelName(), QStringLiteral("KX40"));
    QCOMPARE(boot->areaName(), QStringLiteral("BOOT"));
    QCOMPARE(boot->version(), QStringLiteral("V2.00 "));
    QCOMPARE(boot->blockSize(), 4096u);
    QCOMPARE(boot->reserved1(), 7u);
    QCOMPARE(boot->reservedText(), QStringLiteral("loader"));
    QCOMPARE(boot->reserved2(), quint16(100));
    // 84 bytes of fixed area fields plus a 16-byte table entry for each of the two sectors, 116 in
    // all.
    QCOMPARE(boot->headerLength(), 84u + 2 * 16);
    // 5000 generated bytes plus the 5 bytes of sector1.bin.
    QCOMPARE(boot->dataLength(), 5000u + 5);
    QCOMPARE(boot->sectorCount(), qint16(2));
    const UFSector* s0 = boot->sector(0);
    QCOMPARE(s0->sectorNumber(), quint16(0));
    QCOMPARE(s0->eraseTime(), quint16(100));
    QCOMPARE(s0->writeTime(), quint16(90));
    QCOMPARE(s0->data(), generateFirmware(42, 5000));
    // 5000 bytes in 4096-byte blocks is one full block and one of 904, so 2.
    QCOMPARE(s0->blockCount(), 2);
    QCOMPARE(s0->checksum(), sectorChecksum(s0->data()));
    const UFSector* s1 = boot->sector(1);
    QCOMPARE(s1->data(), QByteArray("\x00\x01\x02\xFE\xFF", 5));
    QCOMPARE(s1->checksum(), quint8(5)); // the override, not the computed 0x00
    QCOMPARE(s1->eraseTime(), quint16(80));
    QCOMPARE(s1->writeTime(), quint16(70));

    const UFAreaData* main = file.area(1);
    QCOMPARE(main->version(), QStringLiteral("V2.10"));
    // MAIN leaves out reserved1, reservedText and reserved2, so they load as zero and empty.
    QCOMPARE(main->reserved1(), 0u);
    QCOMPARE(main->reservedText(), QString());
    QCOMPARE(main->reserved2(), quint16(0));
    QCOMPARE(main->sector(0)->sectorNumber(), quint16(4));
    QCOMPARE(main->sector(0)->data(), QByteArray("abc"));
    // Without an override, the writer stores the computed checksum.
    QCOMPARE(main->sector(0)->checksum(), sectorChecksum("abc"));
}

void TestMkImage::descriptionErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    // A sector that is valid on its own, and below a valid set of area fields, so each row breaks
    // exactly one thing.
    const QByteArray sector = R"({ "number": 0, "eraseTime": 1, "writeTime": 1, "size": 4, "data": { "seed": 1 } })";
    // Wraps area fields and a sectors list into a one-area description of the form { "areas": [ {
    // fields, "sectors": [ sectors ] } ] }.
    auto area = [&](const QByteArray& fields, const QByteArray& sectors) {
        return QByteArray(R"({ "areas": [ { )") + fields + R"(, "sectors": [ )" + sectors + "] } ] }";
    };
    const QByteArray fields = R"("model": "KX40", "name": "BOOT", "version": "V1", "blockSize": 16)";
    // The key is unquoted, so the text is not JSON at all.
    QTest::newRow("not JSON") << QByteArray("{ areas: ") << QStringLiteral("not valid JSON");
    QTest::newRow("not an object") << QByteArray("[]") << QStringLiteral("JSON object");
    QTest::newRow("areas missing") << QByteArray("{}") << QStringLiteral("areas: must be an array");
    QTest::newRow("unknown top-level key") << QByteArray(R"({ "areas": [], "crc": 1 })")
                                           << QStringLiteral("unknown key \"crc\"");
    QTest::newRow("model missing") << area(R"("name": "BOOT", "version": "V1", "blockSize": 16)", sector)
                                   << QStringLiteral("areas[0].model: missing");
    QTest::newRow("typo in area key") << area(fields + R"(, "blocksize": 4)", sector)
                                      << QStringLiteral("unknown key \"blocksize\"");
    QTest::newRow("version not a string") << area(R"("model": "KX40", "name": "BOOT", "version": 2, "blockSize": 16)",
                                                  sector)
                                          << QStringLiteral("areas[0].version: must be a string");
    QTest::newRow("text outside Latin-1") << area(R"("model": "KX40", "name": "B\u0100", "version": "V1", "blockSize": 16)",
                                                  sector)
                                          << QStringLiteral("areas[0].name");
    QTest::newRow("block size negative") << area(R"("model": "KX40", "name": "BOOT", "version": "V1", "blockSize": -1)",
                                                 sector)
                                         << QStringLiteral("areas[0].blockSize: must be a whole number");
    // 4294967296 is 2^32, one above the largest 32-bit value.
    QTest::newRow("block size above u32") << area(R"("model": "KX40", "name": "BOOT", "version": "V1", "blockSize": 4294967296)",
                                                  sector)
                                          << QStringLiteral("areas[0].blockSize");
    // 65536 is one above the largest 16-bit value; 256 in the checksum row below is one above the
    // largest byte.
    QTest::newRow("sector number above u16")
        << area(fields, R"({ "number": 65536, "eraseTime": 1, "writeTime": 1, "size": 4, "data": { "seed": 1 } })")
        << QStringLiteral("areas[0].sectors[0].number");
    QTest::newRow("fractional time")
        << area(fields, R"({ "number": 0, "eraseTime": 1.5, "writeTime": 1, "size": 4, "data": { "seed": 1 } })")
        << QStringLiteral("areas[0].sectors[0].eraseTime");
    QTest::newRow("write time missing")
        << area(fields, R"({ "number": 0, "eraseTime": 1, "size": 4, "data": { "seed": 1 } })")
        << QStringLiteral("areas[0].sectors[0].writeTime: missing");
    QTest::newRow("checksum above 255")
        << area(fields, R"({ "number": 0, "eraseTime": 1, "writeTime": 1, "size": 4, "checksum": 256, "data": { "seed": 1 } })")
        << QStringLiteral("checksum");
    QTest::newRow("seed without size")
        << area(fields, R"({ "number": 0, "eraseTime": 1, "writeTime": 1, "data": { "seed": 1 } })")
        << QStringLiteral("size: missing");
    QTest::newRow("data missing") << area(fields, R"({ "number": 0, "eraseTime": 1, "writeTime": 1, "size": 4 })")
                                  << QStringLiteral("areas[0].sectors[0].data: missing");
    QTest::newRow("seed and file")
        << area(fields, R"({ "number": 0, "eraseTime": 1, "writeTime": 1, "data": { "seed": 1, "file": "x" } })")
        << QStringLiteral("exactly one");
    // Data given as a plain string names a file, here one that does not exist in the directory.
    QTest::newRow("missing data file")
        << area(fields, R"({ "number": 0, "eraseTime": 1, "writeTime": 1, "data": "nothing-here.bin" })")
        << QStringLiteral("cannot open");
    // sector1.bin holds the five bytes init wrote, so a declared size of 6 must be refused.
    QTest::newRow("file size disagrees")
        << area(fields, R"({ "number": 0, "eraseTime": 1, "writeTime": 1, "size": 6, "data": "sector1.bin" })")
        << QStringLiteral("holds 5 bytes but size says 6");
    // "V2.00.001" has nine characters for an 8-byte field. Below, "KX40-0123456789abc" has 18 for
    // the 16-byte model field, and the magic has nine for eight bytes.
    QTest::newRow("version too long") << area(R"("model": "KX40", "name": "BOOT", "version": "V2.00.001", "blockSize": 16)",
                                              sector)
                                      << QStringLiteral("version \"V2.00.001\" is longer than its 8-byte field");
    QTest::newRow("model too long")
        << area(R"("model": "KX40-0123456789abc", "name": "BOOT", "version": "V1", "blockSize": 16)", sector)
        << QStringLiteral("model name");
    QTest::newRow("magic too long") << QByteArray(R"({ "magic": "MMPFUPDDX", "areas": [] })")
                                    << QStringLiteral("magic");
}

void TestMkImage::descriptionErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    ImageDescription d;
    QString error;
    // The temporary directory is the base for relative data paths.
    bool ok = parseImageDescription(json, QDir(m_dir->path()), &d, &error);
    // The writer runs only when parsing accepted the text. A row therefore passes whether the
    // parser or the writer refuses it, as long as the message holds the expected text.
    if (ok)
        ok = !writeUpdateImage(d, &error).isEmpty();
    QVERIFY(!ok);
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void TestMkImage::writerRefusesOversizedFields_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    // Two rows per text field, one exactly filling its width and one a byte over, eight rows in
    // all.
    for (int field = 0; field < 4; ++field) {
        // The widths and names are indexed by field and must stay in the same order as the texts
        // array in the test function.
        const int widths[] = {16, 8, 8, 32};
        const char* names[] = {"model", "area", "version", "reserved text"};
        QTest::addRow("%s at width", names[field]) << field << widths[field] << true;
        QTest::addRow("%s one over", names[field]) << field << widths[field] + 1 << false;
    }
}

void TestMkImage::writerRefusesOversizedFields()
{
    QFETCH(int, field);
    QFETCH(int, length);
    QFETCH(bool, fits);
    // Starts from a description that writes cleanly, then overwrites a single text field with
    // length copies of 'x'.
    ImageDescription d = fixtures::oneSector(8, 4);
    AreaDescription& a = d.areas[0];
    QByteArray* texts[] = {&a.modelName, &a.areaName, &a.version, &a.reservedText};
    *texts[field] = QByteArray(length, 'x');
    QString error;
    const QByteArray image = writeUpdateImage(d, &error);
    // A fitting field must give an image and no message; an oversized one must give an empty image
    // and a message.
    QCOMPARE(!image.isEmpty(), fits);
    QCOMPARE(error.isEmpty(), fits);
}

void TestMkImage::inspectorListsEveryField()
{
    ImageDescription d = fixtures::smallDescription();
    // One more than the computed value can never equal it, even where the sum wraps from 255 to 0,
    // so this sector alone is stored with a wrong checksum.
    d.areas[1].sectors[0].checksum = quint8(sectorChecksum(d.areas[1].sectors[0].data) + 1);
    const QString path = m_dir->filePath(QStringLiteral("small.bin"));
    QVERIFY(writeFile(path, writeUpdateImage(d)));
    QString listing;
    QTextStream out(&listing);
    QVERIFY(inspectUpdateFile(path, out));
    // The stream buffers its output, so it is flushed before listing is searched.
    out.flush();
    // Each entry only has to appear somewhere in the listing. Area 0 starts at 20, after the file
    // header. Its header of 84 + 2 * 16 = 116 bytes puts its data at 136, and 56 data bytes end at
    // 191. "blocks in all" sums the blocks of the four sectors.
    const QStringList expected = {
        QStringLiteral("size: %1 bytes").arg(fixtures::kTrailer + 4),
        QStringLiteral("magic: \"MMPFUPDD\""),
        QStringLiteral("formatVersion: \"V0.01\\0\\0\\0\""),
        QStringLiteral("areaCount: 2"),
        QStringLiteral("area 0 at offset 20"),
        QStringLiteral("  headerLength: 116"),
        QStringLiteral("  dataLength: 56"),
        QStringLiteral("  modelName: \"KX40\""),
        QStringLiteral("  areaName: \"BOOT\""),
        QStringLiteral("  reserved1: 16909060"),
        QStringLiteral("  reservedText: \"boot loader\""),
        QStringLiteral("  blockSize: 16"),
        QStringLiteral("  version: \"V1.02 \""),
        QStringLiteral("  sectorCount: 2"),
        QStringLiteral("  reserved2: 2571"),
        QStringLiteral("  sector 0: number 0, size 40, blocks 3, eraseTime 11, writeTime 12, checksum"),
        QStringLiteral("  sector data: offsets 136 to 191"),
        QStringLiteral("area 1 at offset %1").arg(fixtures::kArea1),
        QStringLiteral("  sector 1: number 5, size 1, blocks 1, eraseTime 65535, writeTime 32768"),
        QStringLiteral("(MISMATCH)"),
        QStringLiteral("blocks in all: %1").arg(3 + 1 + 3 + 1),
        QStringLiteral("stored at offset %1").arg(fixtures::kTrailer),
    };
    for (const QString& line : expected)
        QVERIFY2(listing.contains(line), qPrintable(line + QStringLiteral("\n---\n") + listing));
    // Only the altered sector is flagged.
    QCOMPARE(listing.count(QStringLiteral("(MISMATCH)")), 1);
    // A checksum mismatch is listed but does not make the file invalid; the verdict still ends the
    // listing.
    QCOMPARE(lastLine(listing), QStringLiteral("valid"));
}

void TestMkImage::inspectorExplainsInvalidFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray image = fixtures::smallImage();
    QByteArray flipped = image;
    // The CRC is not rewritten, so the stored CRC no longer matches. Byte 40 lies inside the first
    // area's header.
    flipped[40] = char(flipped[40] ^ 0x10);
    QTest::newRow("changed byte") << flipped << QStringLiteral("invalid: the stored CRC-32");
    // The message must name the size the headers imply, which is the original image size.
    QTest::newRow("one byte more") << image + QByteArray(1, '\0')
                                   << QStringLiteral("so it should be %1 bytes").arg(image.size());
    QTest::newRow("truncated header") << image.left(10) << QStringLiteral("shorter than its 20-byte header");
    QByteArray zeroBlocks = image;
    // The first area's block size is set to 0 and the CRC recomputed, so the block size is the
    // only thing wrong.
    storeU32(zeroBlocks, fixtures::kArea0 + 68, 0);
    rewriteCrc(zeroBlocks);
    QTest::newRow("block size 0") << zeroBlocks << QStringLiteral("block size of 0");
}

void TestMkImage::inspectorExplainsInvalidFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_dir->filePath(QStringLiteral("bad.bin"));
    QVERIFY(writeFile(path, bytes));
    QString listing;
    QTextStream out(&listing);
    // The inspector returns false and ends its listing with the reason.
    QVERIFY(!inspectUpdateFile(path, out));
    out.flush();
    QVERIFY2(lastLine(listing).startsWith(QLatin1String("invalid: ")), qPrintable(listing));
    QVERIFY2(lastLine(listing).contains(reason), qPrintable(listing));
}

void TestMkImage::toolBuildsTheDescribedImage()
{
    const QString json = m_dir->filePath(QStringLiteral("image.json"));
    // The output goes into a subdirectory that is created first.
    const QString bin = m_dir->filePath(QStringLiteral("out/image.bin"));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("out")));
    // Run from elsewhere: data paths are relative to the description, not the working directory.
    const Run built = runTool({json, bin});
    QCOMPARE(built.exitCode, 0);

    ImageDescription d;
    QString error;
    QVERIFY2(readImageDescription(json, &d, &error), qPrintable(error));
    // The tool's output must be byte for byte what the in-process writer makes from the same
    // description.
    QCOMPARE(readFile(bin), writeUpdateImage(d));

    const Run inspected = runTool({QStringLiteral("--inspect"), bin});
    QCOMPARE(inspected.exitCode, 0);
    QCOMPARE(lastLine(inspected.out), QStringLiteral("valid"));
    // The size the inspector reports must be the size of the file on disk.
    QVERIFY(inspected.out.contains(QStringLiteral("size: %1 bytes").arg(readFile(bin).size())));
}

void TestMkImage::toolExitCodes()
{
    const QString good = m_dir->filePath(QStringLiteral("good.bin"));
    QVERIFY(writeFile(good, fixtures::smallImage()));
    // Dropping the last byte cuts the CRC short.
    QByteArray damaged = fixtures::smallImage();
    damaged.chop(1);
    const QString bad = m_dir->filePath(QStringLiteral("bad.bin"));
    QVERIFY(writeFile(bad, damaged));
    const QString badJson = m_dir->filePath(QStringLiteral("bad.json"));
    // areas is a number, not an array, so the tool must refuse before writing.
    QVERIFY(writeFile(badJson, R"({ "areas": 3 })"));
    const QString notWritten = m_dir->filePath(QStringLiteral("never.bin"));

    // Exit code 0 means inspected and valid. Exit code 1 means invalid or unopenable, with the
    // reason on the last line of standard output.
    QCOMPARE(runTool({QStringLiteral("--inspect"), good}).exitCode, 0);
    const Run invalid = runTool({QStringLiteral("--inspect"), bad});
    QCOMPARE(invalid.exitCode, 1);
    QVERIFY2(lastLine(invalid.out).startsWith(QLatin1String("invalid: ")), qPrintable(invalid.out));
    const Run missing = runTool({QStringLiteral("--inspect"), m_dir->filePath(QStringLiteral("none.bin"))});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(lastLine(missing.out).startsWith(QLatin1String("invalid: cannot open")));

    // A refused build reports on standard error, exits with 1 and must not leave an output file
    // behind.
    const Run refused = runTool({badJson, notWritten});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QLatin1String("areas: must be an array")), qPrintable(refused.err));
    QVERIFY(!QFile::exists(notWritten));

    // Bad command lines exit with 2: no arguments, --inspect without a file, and an unknown
    // option.
    QCOMPARE(runTool({}).exitCode, 2);
    QCOMPARE(runTool({QStringLiteral("--inspect")}).exitCode, 2);
    QCOMPARE(runTool({QStringLiteral("--bogus"), good}).exitCode, 2);
}

// Q_OBJECT in a .cpp file needs the moc output included at the end; the GUI-less main runs without
// a display.
QTEST_GUILESS_MAIN(TestMkImage)
#include "tst_updatefile_mkimage.moc"
