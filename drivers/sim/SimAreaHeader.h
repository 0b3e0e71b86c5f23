#pragma once
// The area header as the device receives it in the metadata: the fields it checks and the
// sector table it writes by. Untrusted input: parsing reads only inside the given bytes.

#include <QByteArray>
#include <QString>

#include <vector>

using uchar = unsigned char;

struct SimSectorEntry {
    quint16 sectorNumber = 0;
    quint16 eraseTime = 0; // units of 100 ms
    quint16 writeTime = 0;
    quint32 size = 0;
    quint8 checksum = 0;
};

struct SimAreaHeader {
    QByteArray raw;        // all headerLength bytes
    quint32 dataLength = 0;
    QByteArray modelName;
    QByteArray areaName;
    quint32 blockSize = 0;
    QByteArray version;
    std::vector<SimSectorEntry> sectors;

    // Index of the sector entry with this number, or -1.
    int indexOfSector(quint16 sectorNumber) const;
};

// Parses and checks a header: headerLength equals the byte count and 84 + 16 x sectorCount,
// dataLength equals the sum of the sector sizes, the block size is not 0 and no sector number
// repeats. False with *error saying what is wrong.
bool parseAreaHeader(const uchar* data, int length, SimAreaHeader* out, QString* error);

// Text of a NUL-padded field: the bytes up to the first NUL.
QByteArray simFieldText(const uchar* field, int width);
