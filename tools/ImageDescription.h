#pragma once
// What an update file is built from: the header texts, and per area the header fields and
// the sectors with their data. Lengths, sector checksums and the CRC are derived by the writer.

#include <QByteArray>

#include <optional>
#include <vector>

struct SectorDescription {
    quint16 number = 0;
    quint16 eraseTime = 0; // units of 100 ms
    quint16 writeTime = 0; // units of 100 ms
    QByteArray data;
    // Stored instead of the computed checksum when set (to build images the device must refuse).
    std::optional<quint8> checksum;
};

struct AreaDescription {
    // Text fields as Latin-1 bytes; shorter than the field is NUL-padded.
    QByteArray modelName;
    QByteArray areaName;
    QByteArray version;
    QByteArray reservedText;
    quint32 reserved1 = 0;
    quint32 blockSize = 4096;
    quint16 reserved2 = 0;
    std::vector<SectorDescription> sectors;
};

struct ImageDescription {
    QByteArray magic = "MMPFUPDD";
    QByteArray formatVersion = "V0.01";
    std::vector<AreaDescription> areas;
};
