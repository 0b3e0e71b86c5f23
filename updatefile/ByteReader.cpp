/*
 * Bounds-checked little-endian reads over a borrowed QByteArray. Each accessor asks contains()
 * first and returns 0 or an empty value when the range falls outside the bytes.
 */
#include "updatefile/ByteReader.h"

ByteReader::ByteReader(const QByteArray& bytes)
    : m_bytes(bytes)
{
}

bool ByteReader::contains(qint64 offset, qint64 length) const
{
    if (offset < 0 || length < 0 || offset > size())
        return false;
    // Compares against size() - offset instead of adding offset + length, so no input can
    // overflow; e.g. size 10, offset 8, length 3 gives 3 > 2, false.
    return length <= size() - offset;
}

quint8 ByteReader::u8(qint64 offset) const
{
    if (!contains(offset, 1))
        return 0;
    return static_cast<quint8>(m_bytes.at(offset));
}

quint16 ByteReader::u16(qint64 offset) const
{
    if (!contains(offset, 2))
        return 0;
    // The first byte is the low half: bytes 0x34 0x12 give 0x1234.
    return static_cast<quint16>(u8(offset) | (u8(offset + 1) << 8));
}

quint32 ByteReader::u32(qint64 offset) const
{
    if (!contains(offset, 4))
        return 0;
    return static_cast<quint32>(u8(offset)) | (static_cast<quint32>(u8(offset + 1)) << 8)
        | (static_cast<quint32>(u8(offset + 2)) << 16) | (static_cast<quint32>(u8(offset + 3)) << 24);
}

QByteArray ByteReader::copy(qint64 offset, qint64 length) const
{
    if (!contains(offset, length))
        return QByteArray();
    return m_bytes.mid(offset, length);
}

QString ByteReader::text(qint64 offset, qint64 width) const
{
    if (!contains(offset, width))
        return QString();
    const char* begin = m_bytes.constData() + offset;
    qint64 length = 0;
    // Also stops at width, so a field with no NUL still ends inside the checked range.
    while (length < width && begin[length] != '\0')
        ++length;
    return QString::fromLatin1(begin, length);
}

QString ByteReader::rawText(qint64 offset, qint64 width) const
{
    if (!contains(offset, width))
        return QString();
    return QString::fromLatin1(m_bytes.constData() + offset, width);
}
