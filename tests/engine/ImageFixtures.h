#pragma once
// Small update images written to temporary files, and checks of the device's flash against
// the image the engine loaded.

#include "drivers/sim/SimDeviceState.h"
#include "engine/CommandManager.h"
#include "tools/ImageDescription.h"

#include <QString>
#include <QTemporaryDir>

// One area of `name` with sectors of the given sizes (numbers from firstNumber, seeded data).
AreaDescription makeArea(const QByteArray& name, const QByteArray& version, quint32 blockSize,
                         const std::vector<int>& sectorSizes, quint16 firstNumber = 0);

// Writes the image into dir; the path, or empty on failure.
QString writeImage(const QTemporaryDir& dir, const ImageDescription& image, const QString& name = "image.bin");

// Whether every sector of every selected area is in the device's flash with the image's bytes;
// the first difference in *why otherwise.
bool flashMatchesImage(const CommandManager& engine, const SimDeviceState& state, QString* why);
