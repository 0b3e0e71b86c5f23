/*
 * Serialises an ImageDescription into the update file format: a fixed file header, then each
 * area's header with its sector table and the sectors' data, then a CRC-32 trailer.
 * writeUpdateImage lays out the file header and calls appendArea for each area. appendArea derives
 * the header and data lengths and each sector's checksum from the description. Numbers are stored
 * little-endian through storeU16 and storeU32, and rewriteCrc fills the trailer last. These
 * helpers also serve for patching images that are already built.
 */
#include "tools/UpdateImageWriter.h"

#include "updatefile/Checksums.h"
#include "updatefile/UpdateFileLayout.h"

#include <limits>

using namespace UpdateFileLayout;

namespace {

bool putText(QByteArray& out, qint64 offset, const QByteArray& text, qint64 width, const char* field, QString* error)
{
    // Text longer than the field fails. Shorter text is padded with NULs to the full width, so
    // "V2.00 " in the 8-byte version field takes 6 bytes plus 2 NULs.
    if (text.size() > width) {
        if (error)
            *error = QStringLiteral("%1 \"%2\" is longer than its %3-byte field")
                         .arg(QLatin1String(field), QString::fromLatin1(text))
                         .arg(width);
        return false;
    }
    for (qint64 i = 0; i < width; ++i)
        out[offset + i] = i < text.size() ? text[i] : '\0';
    return true;
}

bool appendArea(QByteArray& out, const AreaDescription& area, QString* error)
{
    if (area.sectors.size() > static_cast<size_t>(std::numeric_limits<qint16>::max())) {
        if (error)
            *error = QStringLiteral("area \"%1\" has %2 sectors; the table holds at most 32767")
                         .arg(QString::fromLatin1(area.areaName))
                         .arg(area.sectors.size());
        return false;
    }
    const qint64 sectorCount = static_cast<qint64>(area.sectors.size());
    // By the layout noted below, the fixed part is 84 bytes and each entry 16, so an area with 3
    // sectors has a header of 84 + 3 × 16 = 132 bytes.
    const qint64 headerLength = kAreaFixedSize + kSectorEntrySize * sectorCount;
    qint64 dataLength = 0;
    for (const SectorDescription& s : area.sectors)
        dataLength += s.data.size();
    if (dataLength > std::numeric_limits<qint32>::max()) {
        if (error)
            *error = QStringLiteral("area \"%1\" holds %2 data bytes, more than the format allows")
                         .arg(QString::fromLatin1(area.areaName))
                         .arg(dataLength);
        return false;
    }

    const qint64 a = out.size();
    // The header is zero-filled first, so the unused bytes in each sector entry stay zero.
    out.append(QByteArray(headerLength, '\0'));
    // HL:4 DL:4 model:16 name:8 res1:4 resText:32 blockSize:4 version:8 count:2 res2:2 entries:16 each
    storeU32(out, a + kHeaderLengthOffset, static_cast<quint32>(headerLength));
    storeU32(out, a + kDataLengthOffset, static_cast<quint32>(dataLength));
    if (!putText(out, a + kModelNameOffset, area.modelName, kModelNameSize, "model name", error)
        || !putText(out, a + kAreaNameOffset, area.areaName, kAreaNameSize, "area name", error)
        || !putText(out, a + kReservedTextOffset, area.reservedText, kReservedTextSize, "reserved text", error)
        || !putText(out, a + kVersionOffset, area.version, kVersionSize, "version", error))
        return false;
    storeU32(out, a + kReserved1Offset, area.reserved1);
    storeU32(out, a + kBlockSizeOffset, area.blockSize);
    storeU16(out, a + kSectorCountOffset, static_cast<quint16>(sectorCount));
    storeU16(out, a + kReserved2Offset, area.reserved2);

    qint64 entry = a + kAreaFixedSize;
    for (const SectorDescription& s : area.sectors) {
        // number:2 0:2 erase:2 write:2 size:4 0:3 checksum:1
        storeU16(out, entry + kSectorNumberOffset, s.number);
        storeU16(out, entry + kEraseTimeOffset, s.eraseTime);
        storeU16(out, entry + kWriteTimeOffset, s.writeTime);
        storeU32(out, entry + kSectorSizeOffset, static_cast<quint32>(s.data.size()));
        // A checksum given in the description replaces the computed one; otherwise the checksum is
        // computed from this sector's own data.
        out[entry + kChecksumOffset] = static_cast<char>(s.checksum.value_or(sectorChecksum(s.data)));
        entry += kSectorEntrySize;
    }
    // Data goes after the whole table, in the same order as the entries, so each sector starts
    // where the sizes before it end.
    for (const SectorDescription& s : area.sectors)
        out.append(s.data);
    return true;
}

} // namespace

QByteArray writeUpdateImage(const ImageDescription& description, QString* error)
{
    if (description.areas.size() > std::numeric_limits<quint32>::max()) {
        if (error)
            *error = QStringLiteral("too many areas");
        return QByteArray();
    }
    // "MMPFUPDD" | format version, NUL-padded | area count
    QByteArray out(kFileHeaderSize, '\0');
    if (!putText(out, kMagicOffset, description.magic, kMagicSize, "magic", error)
        || !putText(out, kFormatVersionOffset, description.formatVersion, kFormatVersionSize, "format version", error))
        return QByteArray();
    storeU32(out, kAreaCountOffset, static_cast<quint32>(description.areas.size()));
    for (const AreaDescription& area : description.areas) {
        if (!appendArea(out, area, error))
            return QByteArray();
    }
    // The trailer is reserved first and then overwritten, because rewriteCrc treats the last
    // kCrcSize bytes as the trailer and covers everything before them.
    out.append(QByteArray(kCrcSize, '\0'));
    rewriteCrc(out);
    return out;
}

void storeU16(QByteArray& image, qint64 offset, quint16 value)
{
    Q_ASSERT(offset >= 0 && offset + 2 <= image.size());
    // Low byte first, so 0x1234 is stored as 0x34 then 0x12.
    image[offset] = static_cast<char>(value & 0xFF);
    image[offset + 1] = static_cast<char>(value >> 8);
}

void storeU32(QByteArray& image, qint64 offset, quint32 value)
{
    Q_ASSERT(offset >= 0 && offset + 4 <= image.size());
    // Byte i takes bits 8i to 8i+7, so 0x11223344 becomes the bytes 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        image[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void rewriteCrc(QByteArray& image)
{
    Q_ASSERT(image.size() >= kCrcSize);
    // The CRC covers bytes 0 to trailer-1, so any other patch must come before this call or the
    // CRC no longer matches.
    const qint64 trailer = image.size() - kCrcSize;
    storeU32(image, trailer, updateFileCrc32(QByteArrayView(image.constData(), trailer)));
}
