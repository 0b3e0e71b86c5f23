#pragma once
// Reads an image description from JSON:
//
// { "magic": "MMPFUPDD", "formatVersion": "V0.01",            (both optional; these are the defaults)
//   "areas": [ { "model": "KX40", "name": "BOOT", "version": "V2.00 ", "blockSize": 4096,
//                "reserved1": 0, "reservedText": "", "reserved2": 100,   (optional; 0 / "" / 0)
//                "sectors": [ { "number": 0, "eraseTime": 100, "writeTime": 100, "size": 16384,
//                               "data": { "seed": 1 } } ] } ] }
//
// "data" is a file path relative to the description (also {"file": path}) or {"seed": n} for
// generated firmware; "size" is required with a seed and, with a file, must match it when given.
// "checksum" (0-255) stores that value instead of the computed one. Unknown keys are errors.

#include "tools/ImageDescription.h"

#include <QByteArray>
#include <QDir>
#include <QString>

// `baseDir` resolves relative data paths.
bool parseImageDescription(const QByteArray& json, const QDir& baseDir, ImageDescription* description,
                           QString* error);
bool readImageDescription(const QString& path, ImageDescription* description, QString* error);
