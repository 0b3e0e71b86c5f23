/*
 * Builds one area from the bytes at a given offset. It reads the 84 fixed bytes, then checks that
 * the header and data end before the CRC trailer and that the header can hold the sector table. It
 * then parses one UFSector per entry, handing each the running data position and the area's end.
 * Only a complete parse copies the raw header and marks the area selected.
 */
#include "updatefile/UFAreaData.h"

#include "updatefile/ByteReader.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFileLayout.h"

using namespace UpdateFileLayout;

UFAreaData::UFAreaData()
    : QObject(nullptr)
{
}

UFAreaData::~UFAreaData() = default;

UFSector* UFAreaData::sector(int index) const
{
    if (index < 0 || index >= sectorListSize())
        return nullptr;
    return m_sectors[static_cast<size_t>(index)].get();
}

bool UFAreaData::parse(const ByteReader& in, qint64 start, QString* error)
{
    // Set first, so fileOffset() is known even when parsing fails.
    m_fileOffset = start;
    if (!in.contains(start, kAreaFixedSize)) {
        *error = QStringLiteral("the %1-byte header of the area at offset %2 runs past the end of the file (%3 bytes)")
                     .arg(kAreaFixedSize)
                     .arg(start)
                     .arg(in.size());
        return false;
    }
    m_headerLength = in.u32(start + kHeaderLengthOffset);
    m_dataLength = in.u32(start + kDataLengthOffset);
    m_modelName = in.text(start + kModelNameOffset, kModelNameSize);
    m_areaName = in.text(start + kAreaNameOffset, kAreaNameSize);
    m_reserved1 = in.u32(start + kReserved1Offset);
    m_reservedText = in.text(start + kReservedTextOffset, kReservedTextSize);
    m_blockSize = in.u32(start + kBlockSizeOffset);
    m_version = in.text(start + kVersionOffset, kVersionSize);
    // The u16 is read as signed; e.g. 0xFFFF becomes -1, which the entry count below turns into 0
    // entries.
    m_sectorCount = static_cast<qint16>(in.u16(start + kSectorCountOffset));
    m_reserved2 = in.u16(start + kReserved2Offset);

    // 64-bit sums: the lengths are u32 each and may lie.
    const qint64 end = start + qint64(m_headerLength) + qint64(m_dataLength);
    // Start of the 4-byte CRC. It is negative for a file under 4 bytes, and the message below then
    // shows it as 0.
    const qint64 crcOffset = in.size() - kCrcSize;
    if (end > crcOffset) {
        *error = QStringLiteral("area \"%1\" at offset %2 declares %3 header and %4 data bytes, which run past "
                                "the CRC at offset %5")
                     .arg(m_areaName)
                     .arg(start)
                     .arg(m_headerLength)
                     .arg(m_dataLength)
                     .arg(qMax<qint64>(crcOffset, 0));
        return false;
    }
    const qint64 entries = qMax<qint64>(m_sectorCount, 0);
    // Relative to start; e.g. 3 sectors need 84 + 16*3 = 132 header bytes.
    const qint64 tableEnd = kAreaFixedSize + kSectorEntrySize * entries;
    if (qint64(m_headerLength) < tableEnd) {
        *error = QStringLiteral("area \"%1\" declares a header of %2 bytes, too short for its %3 fixed bytes and "
                                "%4 sector entries")
                     .arg(m_areaName)
                     .arg(m_headerLength)
                     .arg(kAreaFixedSize)
                     .arg(entries);
        return false;
    }
    // Refused before any sector is built; a sectorless area may keep a block size of 0.
    if (entries > 0 && m_blockSize == 0) {
        *error = QStringLiteral("area \"%1\" has %2 sectors but a block size of 0").arg(m_areaName).arg(entries);
        return false;
    }

    qint64 entry = start + kAreaFixedSize;
    // The first sector's data begins right after the sector table. Each later sector's data begins
    // where the previous one's ends.
    qint64 dataPos = start + tableEnd;
    for (qint64 j = 0; j < entries; ++j) {
        auto sector = std::make_unique<UFSector>();
        QString sectorError;
        if (!sector->parse(in, entry, dataPos, end, m_blockSize, &sectorError)) {
            *error = QStringLiteral("area \"%1\", sector entry %2: %3").arg(m_areaName).arg(j).arg(sectorError);
            return false;
        }
        // A parsed sector's size is never negative, so dataPos only moves forward and stays at or
        // below end.
        dataPos += sector->size();
        entry += kSectorEntrySize;
        m_sectors.push_back(std::move(sector));
    }

    // Covers headerLength bytes from start: the fixed fields, the sector table and any header
    // bytes after it. The range was checked above to lie before the CRC.
    m_rawHeader = in.copy(start, m_headerLength);
    // Only a fully parsed area starts selected; a failed one keeps false.
    m_selected = true;
    return true;
}
