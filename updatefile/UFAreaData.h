#pragma once
// One area of the update file: its header fields, its sectors and a copy of the raw header
// (fixed fields and sector table) that is sent to the device to announce the area.
// Owned by UFData; owns its UFSector objects. Created without a Qt parent.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class ByteReader;
class UFSector;

class UFAreaData : public QObject {
    Q_OBJECT
public:
    UFAreaData();
    ~UFAreaData() override;

    // Builds the area from the bytes at `start`. Refuses (false, reason in `error`) an area whose
    // fixed fields, header or data run past the end of the file (the last 4 bytes being the
    // CRC), whose header is too short for its sector table, whose sectors' data runs past the
    // area's end, or which has sectors but a block size of 0. Sectors read before a failure stay.
    bool parse(const ByteReader& in, qint64 start, QString* error);

    quint32 headerLength() const { return m_headerLength; }
    quint32 dataLength() const { return m_dataLength; }
    const QString& modelName() const { return m_modelName; }
    const QString& areaName() const { return m_areaName; }
    quint32 reserved1() const { return m_reserved1; }
    const QString& reservedText() const { return m_reservedText; }
    quint32 blockSize() const { return m_blockSize; }
    const QString& version() const { return m_version; }
    // As stored: 0x8000 and above read as negative and give no sectors.
    qint16 sectorCount() const { return m_sectorCount; }
    quint16 reserved2() const { return m_reserved2; }
    // The sector at `index` (0-based), or nullptr when there is none.
    UFSector* sector(int index) const;
    // Number of UFSector objects held: sectorCount() after a good parse, 0 for a negative count.
    int sectorListSize() const { return static_cast<int>(m_sectors.size()); }
    const QByteArray& rawHeader() const { return m_rawHeader; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    // Where the area starts in the file.
    qint64 fileOffset() const { return m_fileOffset; }

private:
    quint32 m_headerLength = 0;
    quint32 m_dataLength = 0;
    QString m_modelName;
    QString m_areaName;
    quint32 m_reserved1 = 0;
    QString m_reservedText;
    quint32 m_blockSize = 0;
    QString m_version;
    qint16 m_sectorCount = 0;
    quint16 m_reserved2 = 0;
    std::vector<std::unique_ptr<UFSector>> m_sectors;
    QByteArray m_rawHeader;
    bool m_selected = false;
    qint64 m_fileOffset = 0;
};
