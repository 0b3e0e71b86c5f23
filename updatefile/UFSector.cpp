/*
 * Reads one 16-byte sector-table entry and checks its size against the area's end and the file. It
 * then copies the sector's data and works out how many blocks of the area's block size the data
 * spans.
 */
#include "updatefile/UFSector.h"

#include "updatefile/ByteReader.h"
#include "updatefile/UpdateFileLayout.h"

#include <limits>

using namespace UpdateFileLayout;

UFSector::UFSector()
    : QObject(nullptr)
{
}

UFSector::~UFSector() = default;

bool UFSector::parse(const ByteReader& in, qint64 entry, qint64 dataPos, qint64 dataLimit, quint32 blockSize,
                     QString* error)
{
    if (!in.contains(entry, kSectorEntrySize)) {
        *error = QStringLiteral("the sector entry at offset %1 runs past the end of the file").arg(entry);
        return false;
    }
    m_sectorNumber = in.u16(entry + kSectorNumberOffset);
    m_eraseTime = in.u16(entry + kEraseTimeOffset);
    m_writeTime = in.u16(entry + kWriteTimeOffset);
    const quint32 rawSize = in.u32(entry + kSectorSizeOffset);
    m_checksum = in.u8(entry + kChecksumOffset);
    // Recorded before validation, so even a refused sector reports where its data would start.
    m_dataOffset = dataPos;

    // The size field is read as a signed 32-bit value; a negative size has no data to send.
    if (rawSize > static_cast<quint32>(std::numeric_limits<qint32>::max())) {
        *error = QStringLiteral("sector %1 declares a size of %2 bytes, more than a sector can hold")
                     .arg(m_sectorNumber)
                     .arg(rawSize);
        return false;
    }
    m_size = static_cast<qint32>(rawSize);
    // The sum is 64-bit and m_size is below 2^31 here, so it cannot overflow; contains() also
    // guards the file's end.
    if (dataPos + m_size > dataLimit || !in.contains(dataPos, m_size)) {
        *error = QStringLiteral("the %1 data bytes of sector %2 at offset %3 run past the end of their area "
                                "(offset %4)")
                     .arg(m_size)
                     .arg(m_sectorNumber)
                     .arg(dataPos)
                     .arg(dataLimit);
        return false;
    }
    if (blockSize == 0) {
        *error = QStringLiteral("sector %1 cannot be cut into blocks: the area's block size is 0").arg(m_sectorNumber);
        return false;
    }
    // A zero-size sector keeps an empty data array and a block count of 0.
    if (m_size > 0)
        m_data = in.copy(dataPos, m_size);
    // Rounds up; e.g. 1000 bytes in 256-byte blocks gives 3 + 1 = 4 blocks.
    m_blockCount = static_cast<int>(rawSize / blockSize + (rawSize % blockSize != 0 ? 1 : 0));
    return true;
}
