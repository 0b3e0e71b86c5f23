// The update-file loader on any bytes. With KX40T_FUZZ_FIX_CRC the trailer is made right first,
// so the walk of areas, sectors and blocks is reached instead of stopping at the checksum.
#include "updatefile/Checksums.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
#ifdef KX40T_FUZZ_FIX_CRC
    if (bytes.size() >= 24) {
        const quint32 crc = updateFileCrc32(QByteArrayView(bytes.constData(), bytes.size() - 4));
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + i] = char(crc >> (8 * i));
    }
#endif
    UpdateFile file;
    if (!file.loadBytes(bytes)) {
        if (file.errorString().isEmpty())
            std::abort(); // a refusal must say why
        file.clear();
        if (file.areaCount() != 0)
            std::abort(); // refused input comes back empty
        return 0;
    }
    // An accepted file: every sector's data lies inside the file and is as long as it says.
    for (int a = 0; a < file.areaCount(); ++a) {
        const UFAreaData* area = file.area(a);
        for (int s = 0; s < area->sectorListSize(); ++s) {
            const UFSector* sector = area->sector(s);
            if (sector->data().size() != sector->size() || sector->dataOffset() < 0
                || sector->dataOffset() + sector->size() > bytes.size())
                std::abort();
            if (area->blockSize() > 0 && sector->size() > 0 && sector->blockCount() <= 0)
                std::abort();
        }
    }
    return 0;
}
