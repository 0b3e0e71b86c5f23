#pragma once
// The two checksums of the update file: the CRC-32 trailer and the per-sector byte sum.

#include <QByteArrayView>
#include <QtGlobal>

// zlib's CRC-32 started from 0 (reflected 0xEDB88320, as in ISO-HDLC).
quint32 updateFileCrc32(QByteArrayView bytes);

// Two's complement of the 8-bit sum: the data bytes plus this value sum to 0 modulo 256.
quint8 sectorChecksum(QByteArrayView data);
