/*
 * Builds update-image fixtures and checks results against them. makeArea fills an area description
 * with seeded sector data, and writeImage serialises an image description into a file in a
 * temporary directory. flashMatchesImage compares the simulated device's flash with the areas the
 * engine has loaded and selected.
 */
#include "ImageFixtures.h"

#include "tools/FirmwareGenerator.h"
#include "tools/UpdateImageWriter.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"

#include <QFile>

AreaDescription makeArea(const QByteArray& name, const QByteArray& version, quint32 blockSize,
                         const std::vector<int>& sectorSizes, quint16 firstNumber)
{
    AreaDescription area;
    area.modelName = "KX40";
    area.areaName = name;
    area.version = version;
    area.blockSize = blockSize;
    quint16 number = firstNumber;
    for (int size : sectorSizes) {
        SectorDescription sector;
        sector.number = number;
        sector.eraseTime = 100;
        sector.writeTime = 100;
        // The seed depends on the sector number, so each sector gets distinct, repeatable data;
        // sector 3, for example, uses seed 0x5EED0003.
        sector.data = generateFirmware(0x5EED0000u + number, size);
        area.sectors.push_back(sector);
        ++number;
    }
    return area;
}

QString writeImage(const QTemporaryDir& dir, const ImageDescription& image, const QString& name)
{
    QString error;
    const QByteArray bytes = writeUpdateImage(image, &error);
    // An empty byte array counts as failure; the writer's error text is dropped and the caller
    // gets only an empty path.
    if (bytes.isEmpty())
        return QString();
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as failure just like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

bool flashMatchesImage(const CommandManager& engine, const SimDeviceState& state, QString* why)
{
    for (const UFAreaData* area : engine.areas()) {
        // Unselected areas are skipped, so only sectors the update was meant to write are
        // compared.
        if (!area->selected())
            continue;
        for (int i = 0; i < area->sectorListSize(); ++i) {
            const UFSector* sector = area->sector(i);
            const auto it = state.flash.find(sector->sectorNumber());
            if (it == state.flash.end()) {
                *why = QStringLiteral("sector %1 of %2 never written").arg(sector->sectorNumber()).arg(area->areaName());
                return false;
            }
            if (it->second != sector->data()) {
                *why = QStringLiteral("sector %1 of %2 differs").arg(sector->sectorNumber()).arg(area->areaName());
                return false;
            }
        }
    }
    return true;
}
