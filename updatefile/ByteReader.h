#pragma once
// Read-only little-endian view over the bytes of an update file. Every read is checked
// against the end; the parser checks ranges first with contains(), and a read outside the
// bytes yields zeros instead of touching memory it does not own.

#include <QByteArray>
#include <QString>

class ByteReader {
public:
    // Does not copy: `bytes` must outlive the reader.
    explicit ByteReader(const QByteArray& bytes);

    qint64 size() const { return m_bytes.size(); }
    // True when [offset, offset + length) lies inside the bytes. Safe for any 64-bit input.
    bool contains(qint64 offset, qint64 length) const;

    quint8 u8(qint64 offset) const;
    quint16 u16(qint64 offset) const;
    quint32 u32(qint64 offset) const;
    QByteArray copy(qint64 offset, qint64 length) const;
    // Latin-1 text of a fixed-width field, cut at the first NUL.
    QString text(qint64 offset, qint64 width) const;
    // Latin-1 text of all `width` bytes, NULs included.
    QString rawText(qint64 offset, qint64 width) const;

private:
    const QByteArray& m_bytes;
};
