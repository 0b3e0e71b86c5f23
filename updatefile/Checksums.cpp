#include "updatefile/Checksums.h"

#include <zlib.h>

quint32 updateFileCrc32(QByteArrayView bytes)
{
    // crc32_z takes a size_t length, so files above 4 GiB cannot wrap the count.
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    return static_cast<quint32>(crc32_z(0L, data, static_cast<z_size_t>(bytes.size())));
}

quint8 sectorChecksum(QByteArrayView data)
{
    quint8 sum = 0;
    for (const char c : data)
        sum = static_cast<quint8>(sum + static_cast<quint8>(c));
    return static_cast<quint8>(0u - sum);
}
