/*
 * Loads an update file through UpdateFile and prints a text listing of what was read, even when
 * loading fails. inspectUpdateFile prints the file header and then calls printArea for each area
 * the loader produced. printArea calls printSector for each sector and returns the area's block
 * total for the grand sum. Sector checksums are recomputed from the data and the CRC from
 * everything before the trailer, so stored and computed values appear side by side. The last line
 * is valid or the loader's reason.
 */
#include "tools/UpdateFileInspector.h"

#include "updatefile/ByteReader.h"
#include "updatefile/Checksums.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"
#include "updatefile/UpdateFileLayout.h"

#include <QFile>

using namespace UpdateFileLayout;

namespace {

// Quoted, with NULs and other control or non-ASCII characters escaped.
QString quoted(const QString& text)
{
    // Quotes and backslashes get a backslash, and other unprintable characters become \xNN, so
    // header texts show exactly as stored, trailing NULs included.
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == 0)
            out += QStringLiteral("\\0");
        else if (u == '"' || u == '\\')
            out += QLatin1Char('\\') + c;
        else if (u < 0x20 || u >= 0x7F)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString hex(quint32 value, int width)
{
    // Zero-padded to width digits, so hex(0x1A, 2) gives 0x1a.
    return QStringLiteral("0x%1").arg(value, width, 16, QLatin1Char('0'));
}

void printSector(QTextStream& out, int index, const UFSector& s)
{
    // MISMATCH flags a stored checksum that differs from the one recomputed from the sector's
    // data.
    const quint8 computed = sectorChecksum(s.data());
    out << "  sector " << index << ": number " << s.sectorNumber() << ", size " << s.size() << ", blocks "
        << s.blockCount() << ", eraseTime " << s.eraseTime() << ", writeTime " << s.writeTime() << ", checksum "
        << hex(s.checksum(), 2) << " stored, " << hex(computed, 2) << " computed"
        << (computed == s.checksum() ? "" : " (MISMATCH)") << '\n';
}

// Returns the area's block total.
qint64 printArea(QTextStream& out, int index, const UFAreaData& a)
{
    out << "area " << index << " at offset " << a.fileOffset() << '\n';
    out << "  headerLength: " << a.headerLength() << '\n';
    out << "  dataLength: " << a.dataLength() << '\n';
    out << "  modelName: " << quoted(a.modelName()) << '\n';
    out << "  areaName: " << quoted(a.areaName()) << '\n';
    out << "  reserved1: " << a.reserved1() << '\n';
    out << "  reservedText: " << quoted(a.reservedText()) << '\n';
    out << "  blockSize: " << a.blockSize() << '\n';
    out << "  version: " << quoted(a.version()) << '\n';
    out << "  sectorCount: " << a.sectorCount() << '\n';
    out << "  reserved2: " << a.reserved2() << '\n';

    // A negative sector count is treated as 0, so the offsets below never move backwards.
    const qint64 entries = qMax<qint64>(a.sectorCount(), 0);
    // Sector data follows the area's fixed part and one table entry per counted sector.
    const qint64 dataStart = a.fileOffset() + kAreaFixedSize + kSectorEntrySize * entries;
    qint64 sizes = 0;
    qint64 blocks = 0;
    for (int j = 0; j < a.sectorListSize(); ++j) {
        printSector(out, j, *a.sector(j));
        sizes += a.sector(j)->size();
        blocks += a.sector(j)->blockCount();
    }
    if (sizes > 0)
        out << "  sector data: offsets " << dataStart << " to " << dataStart + sizes - 1 << '\n';
    out << "  blocks: " << blocks << '\n';
    // The loader accepts these disagreements; a maintainer wants to hear about them.
    if (qint64(a.headerLength()) != kAreaFixedSize + kSectorEntrySize * entries)
        out << "  note: headerLength differs from " << kAreaFixedSize << " + " << kSectorEntrySize << " x "
            << entries << '\n';
    // The sum is compared only when as many sectors were loaded as the header counts, since a
    // partial list would give a smaller sum.
    if (a.sectorListSize() == entries && qint64(a.dataLength()) != sizes)
        out << "  note: dataLength differs from the sum of the sector sizes (" << sizes << ")\n";
    return blocks;
}

} // namespace

bool inspectUpdateFile(const QString& path, QTextStream& out)
{
    out << "file: " << path << '\n';
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        out << "invalid: cannot open " << path << ": " << source.errorString() << '\n';
        return false;
    }
    UpdateFile file;
    const bool ok = file.loadBytes(source.readAll());
    const ByteReader in(file.bytes());
    out << "size: " << in.size() << " bytes\n";
    // Header fields are printed only when the whole fixed header is present.
    if (in.contains(0, kFileHeaderSize)) {
        out << "magic: " << quoted(in.rawText(kMagicOffset, kMagicSize)) << '\n';
        out << "formatVersion: " << quoted(file.data().common().formatVersion()) << '\n';
        out << "areaCount: " << file.data().areaCount() << '\n';
    }

    qint64 blocks = 0;
    // Starts after the file header and advances by each area's header and data lengths, giving the
    // offset where the CRC should sit.
    qint64 trailer = kFileHeaderSize;
    for (int i = 0; i < file.areaCount(); ++i) {
        const UFAreaData& a = *file.area(i);
        blocks += printArea(out, i, a);
        trailer += qint64(a.headerLength()) + qint64(a.dataLength());
    }
    out << "blocks in all: " << blocks << '\n';
    // For a file that failed to load, the CRC is shown only when that offset leaves exactly the
    // CRC's bytes at the end. If the offset falls past the end or short of it, no CRC is printed.
    if (ok || (in.contains(trailer, kCrcSize) && trailer + kCrcSize == in.size())) {
        const quint32 computed = updateFileCrc32(QByteArrayView(file.bytes().constData(), trailer));
        out << "crc: " << hex(in.u32(trailer), 8) << " stored at offset " << trailer << ", " << hex(computed, 8)
            << " computed\n";
    }
    if (ok)
        out << "valid\n";
    else
        out << "invalid: " << file.errorString() << '\n';
    return ok;
}
