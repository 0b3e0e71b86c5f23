/*
 * Parses an area header from untrusted bytes. The length is checked against the fixed 84-byte part
 * plus 16 bytes per sector entry before any entry is read. The fixed fields are then read at fixed
 * little-endian offsets, and the sector table is walked to reject repeated sector numbers and to
 * check that the sizes add up to dataLength. *out is written only when every check passes.
 */
#include "drivers/sim/SimAreaHeader.h"

#include <set>

namespace {

quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

constexpr int kFixedLength = 84;
constexpr int kEntryLength = 16;

} // namespace

QByteArray simFieldText(const uchar* field, int width)
{
    int n = 0;
    // Stops at the first NUL or at width, so a field with no NUL yields all width bytes.
    while (n < width && field[n] != 0)
        ++n;
    return QByteArray(reinterpret_cast<const char*>(field), n);
}

int SimAreaHeader::indexOfSector(quint16 sectorNumber) const
{
    // Linear search returning the first match.
    for (size_t i = 0; i < sectors.size(); ++i)
        if (sectors[i].sectorNumber == sectorNumber)
            return int(i);
    return -1;
}

bool parseAreaHeader(const uchar* data, int length, SimAreaHeader* out, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Rejected before any read, so the fixed offsets below always lie within the data.
    if (!data || length < kFixedLength)
        return fail(QStringLiteral("area header of %1 bytes is shorter than %2").arg(length).arg(kFixedLength));
    const quint32 headerLength = le32(data);
    const int sectorCount = qint16(le16(data + 80)); // signed: 0x8000 and above give no sectors
    const int entries = sectorCount > 0 ? sectorCount : 0;
    // With 2 sectors, headerLength and length must both be 84 + 16 x 2 = 116. The 64-bit sum
    // cannot wrap, and a match guarantees that every entry read below lies inside the data.
    if (headerLength != quint32(length) || quint64(headerLength) != quint64(kFixedLength) + quint64(kEntryLength) * entries)
        return fail(QStringLiteral("headerLength %1 does not match %2 bytes with %3 sectors")
                        .arg(headerLength).arg(length).arg(sectorCount));

    SimAreaHeader h;
    h.raw = QByteArray(reinterpret_cast<const char*>(data), length);
    h.dataLength = le32(data + 4);
    h.modelName = simFieldText(data + 8, 16);
    h.areaName = simFieldText(data + 24, 8);
    h.blockSize = le32(data + 68);
    h.version = simFieldText(data + 72, 8);
    if (h.blockSize == 0)
        return fail(QStringLiteral("block size 0"));

    quint64 total = 0;
    std::set<quint16> numbers;
    for (int i = 0; i < entries; ++i) {
        const uchar* e = data + kFixedLength + kEntryLength * i;
        SimSectorEntry s;
        // Entry bytes 2-3 and 12-14 are not read.
        s.sectorNumber = le16(e);
        s.eraseTime = le16(e + 4);
        s.writeTime = le16(e + 6);
        s.size = le32(e + 8);
        s.checksum = e[15];
        if (!numbers.insert(s.sectorNumber).second)
            return fail(QStringLiteral("sector %1 appears twice").arg(s.sectorNumber));
        // Summed in 64 bits, so many large sizes cannot wrap before they are compared with
        // dataLength.
        total += s.size;
        h.sectors.push_back(s);
    }
    if (total != h.dataLength)
        return fail(QStringLiteral("dataLength %1 differs from the sector sizes' sum %2").arg(h.dataLength).arg(total));
    *out = std::move(h);
    return true;
}
