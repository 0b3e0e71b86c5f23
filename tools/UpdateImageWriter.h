#pragma once
// Builds update files in memory: header, area headers with their sector tables, sector data,
// and the CRC-32 trailer. Also the small patch helpers used to build damaged copies.

#include "tools/ImageDescription.h"

#include <QByteArray>
#include <QString>

// Returns the file's bytes, or an empty array with the reason in `error` when a field does not
// fit its width (texts, more than 32,767 sectors, an area over 4 GiB).
QByteArray writeUpdateImage(const ImageDescription& description, QString* error = nullptr);

// Little-endian stores into an existing image; the range must lie inside it.
void storeU16(QByteArray& image, qint64 offset, quint16 value);
void storeU32(QByteArray& image, qint64 offset, quint32 value);
// Rewrites the last 4 bytes as the CRC-32 of everything before them (images of 4 bytes or more).
void rewriteCrc(QByteArray& image);
