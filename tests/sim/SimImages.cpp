/*
 * Builds update images for the device tests: one is read from the path fixed at build time, the
 * other is generated from a description of three areas.
 */
#include "SimImages.h"

#include "tools/FirmwareGenerator.h"
#include "tools/ImageDescription.h"
#include "tools/UpdateImageWriter.h"

#include <QFile>

QByteArray embeddedImage()
{
    QFile file(QStringLiteral(KX40T_EMBEDDED_IMAGE_PATH));
    // A file that cannot be opened gives an empty array, not an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray smallImageWithDice()
{
    ImageDescription d;
    quint16 number = 0;
    // The seed rises with every sector, so each of the nine sectors gets its own data, and sector
    // numbers run 0 to 8 across the areas.
    quint64 seed = 7;
    for (const char* name : {"BOOT", "MAIN", "dice"}) {
        AreaDescription a;
        a.modelName = "KX40";
        a.areaName = name;
        a.version = "V2.00 ";
        a.blockSize = 256;
        a.reserved2 = 100;
        // 1000 and 700 are not multiples of the 256-byte block size, while 256 fills exactly one
        // block.
        for (int size : {1000, 256, 700}) {
            SectorDescription s;
            s.number = number++;
            s.eraseTime = 1;
            s.writeTime = 2;
            s.data = generateFirmware(seed++, size);
            a.sectors.push_back(s);
        }
        d.areas.push_back(a);
    }
    return writeUpdateImage(d);
}
