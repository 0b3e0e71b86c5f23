/*
 * Builds update-image descriptions for the updatefile tests and turns them into bytes with
 * writeUpdateImage. smallDescription has a BOOT and a MAIN area of two sectors each, with
 * differing block sizes, versions and timing fields. oneSector gives one MAIN area whose sector
 * size and block size the caller chooses. Each sector's contents come from generateFirmware with
 * its own seed.
 */
#include "updatefile/ImageFixtures.h"

#include "tools/FirmwareGenerator.h"
#include "tools/UpdateImageWriter.h"

namespace fixtures {

namespace {

SectorDescription sector(quint16 number, quint16 erase, quint16 write, qint64 size, quint64 seed)
{
    SectorDescription s;
    s.number = number;
    s.eraseTime = erase;
    s.writeTime = write;
    s.data = generateFirmware(seed, size);
    return s;
}

} // namespace

ImageDescription smallDescription()
{
    ImageDescription d;
    AreaDescription boot;
    boot.modelName = "KX40";
    boot.areaName = "BOOT";
    boot.version = "V1.02 ";
    boot.reservedText = "boot loader";
    boot.reserved1 = 0x01020304;
    boot.blockSize = 16;
    boot.reserved2 = 0x0A0B;
    boot.sectors.push_back(sector(0, 11, 12, 40, 1));
    boot.sectors.push_back(sector(1, 13, 14, 16, 2));
    d.areas.push_back(boot);

    AreaDescription main;
    main.modelName = "KX40";
    main.areaName = "MAIN";
    main.version = "V1.10";
    main.blockSize = 32;
    main.reserved2 = 100;
    main.sectors.push_back(sector(4, 300, 400, 70, 3));
    main.sectors.push_back(sector(5, 0xFFFF, 0x8000, 1, 4));
    d.areas.push_back(main);
    return d;
}

QByteArray smallImage()
{
    return writeUpdateImage(smallDescription());
}

// The caller's size and blockSize go straight into the description; the sector number, times and
// seed are fixed.
ImageDescription oneSector(qint64 size, quint32 blockSize)
{
    ImageDescription d;
    AreaDescription area;
    area.modelName = "KX40";
    area.areaName = "MAIN";
    area.version = "V2.00 ";
    area.blockSize = blockSize;
    area.sectors.push_back(sector(4, 100, 100, size, 9));
    d.areas.push_back(area);
    return d;
}

} // namespace fixtures
