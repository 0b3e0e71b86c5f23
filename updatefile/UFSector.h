#pragma once
// One sector entry of an area's sector table with a copy of the sector's data.
// Owned by its UFAreaData; created without a Qt parent.

#include <QByteArray>
#include <QObject>
#include <QString>

class ByteReader;

class UFSector : public QObject {
    Q_OBJECT
public:
    UFSector();
    ~UFSector() override;

    // Reads the entry at `entry` and copies `size` data bytes from `dataPos`. The data must end
    // at or before `dataLimit` (the end of the area) and the block size must not be 0; otherwise
    // returns false with the reason in `error`.
    bool parse(const ByteReader& in, qint64 entry, qint64 dataPos, qint64 dataLimit, quint32 blockSize,
               QString* error);

    quint16 sectorNumber() const { return m_sectorNumber; }
    quint16 eraseTime() const { return m_eraseTime; }
    quint16 writeTime() const { return m_writeTime; }
    qint32 size() const { return m_size; }
    quint8 checksum() const { return m_checksum; }
    const QByteArray& data() const { return m_data; }
    int blockCount() const { return m_blockCount; }
    // Where the sector's data starts in the file.
    qint64 dataOffset() const { return m_dataOffset; }

private:
    quint16 m_sectorNumber = 0;
    quint16 m_eraseTime = 0;
    quint16 m_writeTime = 0;
    qint32 m_size = 0;
    quint8 m_checksum = 0;
    QByteArray m_data;
    int m_blockCount = 0;
    qint64 m_dataOffset = 0;
};
