#pragma once
// Area headers and a data block shaped like the embedded image's: a BOOT header of 148 bytes
// (4 sectors, numbers 0-3) and a MAIN header of 340 bytes (16 sectors, numbers 4-19). When the
// build makes the embedded image (KX40T_IMAGE_PATH), its own headers and first block are used.

#include <QFile>

#include <vector>

#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"

using uchar = unsigned char;

struct ImageFixture {
    std::vector<std::vector<uchar>> headers;   // BOOT, MAIN
    std::vector<uchar> firstBlock;             // 4096 bytes of BOOT's first sector
    bool fromImage = false;

    static ImageFixture make()
    {
        ImageFixture f;
#ifdef KX40T_IMAGE_PATH
        // The build made it; failing to load it leaves fromImage false, which the suites check.
        if (f.loadImage(QStringLiteral(KX40T_IMAGE_PATH)))
            return f;
        f.headers.clear();
        f.firstBlock.clear();
#endif
        f.headers = {header("BOOT", 0, {16384, 8192, 8192, 32768}),
                     header("MAIN", 4, std::vector<quint32>(16, 65536))};
        f.firstBlock.resize(4096);
        for (size_t i = 0; i < f.firstBlock.size(); ++i)
            f.firstBlock[i] = uchar((i * 37 + 11) & 0xFF);
        return f;
    }

    static void putLE(std::vector<uchar>& out, size_t at, quint32 value, int size)
    {
        for (int i = 0; i < size; ++i)
            out[at + size_t(i)] = uchar(value >> (8 * i));
    }

    // The area header layout: fixed 84 bytes, then one 16-byte entry per sector.
    static std::vector<uchar> header(const char* areaName, int firstSector, const std::vector<quint32>& sizes)
    {
        const size_t length = 84 + 16 * sizes.size();
        std::vector<uchar> h(length, 0);
        quint32 dataLength = 0;
        for (quint32 s : sizes)
            dataLength += s;
        putLE(h, 0, quint32(length), 4);
        putLE(h, 4, dataLength, 4);
        std::copy_n("KX40", 4, h.begin() + 8);
        std::copy_n(areaName, 4, h.begin() + 24);
        putLE(h, 68, 4096, 4);
        std::copy_n("V2.00 ", 6, h.begin() + 72);
        putLE(h, 80, quint32(sizes.size()), 2);
        putLE(h, 82, 100, 2);
        for (size_t j = 0; j < sizes.size(); ++j) {
            const size_t e = 84 + 16 * j;
            putLE(h, e, quint32(firstSector + int(j)), 2);
            putLE(h, e + 4, 100, 2);
            putLE(h, e + 6, 100, 2);
            putLE(h, e + 8, sizes[j], 4);
            h[e + 15] = uchar(0x80 + j);   // a checksum with its top bit set, to exercise packing
        }
        return h;
    }

private:
    bool loadImage(const QString& path)
    {
        UpdateFile file;
        if (!file.load(path) || file.areaCount() < 2)
            return false;
        for (int a = 0; a < 2; ++a) {
            const QByteArray& raw = file.area(a)->rawHeader();
            headers.emplace_back(raw.begin(), raw.end());
        }
        const UFSector* sector = file.area(0)->sector(0);
        if (sector == nullptr || sector->data().size() < 4096)
            return false;
        firstBlock.assign(sector->data().begin(), sector->data().begin() + 4096);
        fromImage = true;
        return true;
    }
};
