/*
 * Rebuilds an update image from a text capture. Each host-to-device line becomes bytes, and one
 * SysexStreamSplitter, kept across lines, reassembles whole messages that are then parsed as
 * requests. A metadata request announces or re-announces an area, an area-setting request opens a
 * sector, and data-transmit requests add blocks to that sector's buffer; a sector is kept only
 * once its buffer reaches the announced size. At the end the areas are written in the order they
 * were first announced, behind a fixed header and the format field, each followed by its sectors,
 * and a CRC-32 of everything closes the image.
 */
#include "drivers/sim/CaptureImage.h"

#include "drivers/sim/SimAreaHeader.h"
#include "drivers/sim/SysexStreamSplitter.h"
#include "messages/CommandIds.h"
#include "messages/DeviceProtocol.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <map>
#include <zlib.h>

namespace {

// Low byte first: 0x01020304 is appended as 04 03 02 01.
void appendU32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

bool isTimeToken(const QByteArray& token)
{
    // "@" seconds "." six digits of microseconds
    const int dot = token.indexOf('.');
    // A missing dot gives -1, and dot < 2 also rejects "@.000001", so at least one digit of
    // seconds is needed; exactly six digits must follow the dot, so "@1.5" fails.
    if (!token.startsWith('@') || dot < 2 || token.size() - dot - 1 != 6)
        return false;
    // Every character except the leading '@' and the first dot must be a digit, so a second dot
    // fails.
    for (int i = 1; i < token.size(); ++i)
        if (i != dot && (token[i] < '0' || token[i] > '9'))
            return false;
    return true;
}

// The bytes of one line after its direction mark; the time that ends a line is optional, so
// captures written before lines carried times still read.
bool parseHexLine(const QByteArray& text, std::vector<uchar>* bytes)
{
    bytes->clear();
    const QList<QByteArray> tokens = text.split(' ');
    for (int i = 0; i < tokens.size(); ++i) {
        const QByteArray& token = tokens[i];
        // Doubled blanks, and the blank left after the direction mark, give empty tokens.
        if (token.isEmpty())
            continue;
        if (token.startsWith('@')) {
            // A time is accepted only as the last token; anywhere else the whole line is rejected.
            if (i != tokens.size() - 1 || !isTimeToken(token))
                return false;
            continue;
        }
        bool ok = false;
        const uint v = token.toUInt(&ok, 16);
        // The length check rejects "F" and "0FF", which toUInt would read. A line holding only its
        // direction mark yields no bytes and still succeeds.
        if (!ok || token.size() != 2 || v > 0xFF)
            return false;
        bytes->push_back(uchar(v));
    }
    return true;
}

// One entry per area name: the header from its latest metadata and, for each sector, the last copy
// that arrived complete.
struct AreaCapture {
    SimAreaHeader header;
    std::map<quint16, QByteArray> sectors; // sector number -> last complete data
};

} // namespace

bool rebuildImageFromCapture(const QByteArray& captureText, QByteArray* image, QString* error,
                             const QByteArray& formatVersion)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    std::vector<AreaCapture> areas;
    // Index into areas of the area named by the latest metadata; -1 until the first one arrives.
    int current = -1;
    // The sector whose blocks are arriving.
    quint16 sector = 0;
    quint32 sectorSize = 0;
    // True only between an area setting and the next metadata. Blocks outside that span are
    // ignored.
    bool receiving = false;
    QByteArray data;

    // Kept across lines, so a message spread over several capture lines is still joined into one.
    SysexStreamSplitter splitter;
    int lineNumber = 0;
    for (const QByteArray& rawLine : captureText.split('\n')) {
        ++lineNumber;
        const QByteArray line = rawLine.trimmed();
        // Device-to-host lines and blank lines carry nothing the image needs.
        if (line.isEmpty() || line.startsWith('<'))
            continue;
        std::vector<uchar> bytes;
        if (!line.startsWith('>') || !parseHexLine(line.mid(1), &bytes))
            return fail(QStringLiteral("capture line %1 is malformed").arg(lineNumber));
        std::vector<std::vector<uchar>> messages;
        splitter.feed(bytes.data(), int(bytes.size()), &messages);

        for (const std::vector<uchar>& m : messages) {
            ParsedRequest req;
            QString why;
            if (!parseRequest(m.data(), int(m.size()), &req, &why))
                return fail(QStringLiteral("capture line %1: %2").arg(lineNumber).arg(why));
            switch (req.cmdId) {
            case eCmd_MetaDataTransmit: {
                SimAreaHeader header;
                const std::vector<uchar>& raw = req.areaHeaders.front();
                if (!parseAreaHeader(raw.data(), int(raw.size()), &header, &why))
                    return fail(QStringLiteral("capture line %1: %2").arg(lineNumber).arg(why));
                // A re-announced area gets the new header but keeps the sectors gathered so far
                // and its first place in the output order.
                const auto same = std::find_if(areas.begin(), areas.end(), [&](const AreaCapture& a) {
                    return a.header.areaName == header.areaName;
                });
                if (same == areas.end()) {
                    areas.push_back({header, {}});
                    current = int(areas.size()) - 1;
                } else {
                    same->header = header;
                    current = int(same - areas.begin());
                }
                receiving = false;
                break;
            }
            case eCmd_UpdateAreaSetting:
                // A setting seen before any metadata leaves receiving false. Clearing data makes a
                // resent sector start from empty.
                receiving = current >= 0;
                sector = req.sectorNumber;
                sectorSize = req.size;
                data.clear();
                break;
            case eCmd_UpdateDataTransmit: {
                if (!receiving)
                    break;
                const quint64 blockSize = areas[size_t(current)].header.blockSize;
                // Blocks are numbered from 1, and block n starts at (n - 1) x blockSize. With
                // blockSize 256 and sectorSize 600, block 3 starts at 512.
                const quint64 offset = quint64(req.blockNumber ? req.blockNumber - 1 : 0) * blockSize;
                // Block 0 fails, and so does a block starting at or past the sector's end, or past
                // the bytes held (block 3 right after block 1). A repeated or earlier block is
                // accepted.
                if (req.blockNumber == 0 || offset >= sectorSize || offset > quint64(data.size()))
                    return fail(QStringLiteral("capture line %1: block %2 does not fit sector %3")
                                    .arg(lineNumber).arg(req.blockNumber).arg(sector));
                // The last block may be short: in the example above, block 3 expects min(256, 600
                // - 512) = 88 bytes.
                const int expected = int(std::min<quint64>(blockSize, sectorSize - offset));
                ParsedRequest exact;
                // Parsed again with the payload length this position requires.
                if (!parseRequest(m.data(), int(m.size()), &exact, &why, expected))
                    return fail(QStringLiteral("capture line %1: %2").arg(lineNumber).arg(why));
                // Cutting back to the block's offset lets a retried block replace itself and
                // everything after it.
                data.truncate(int(offset));
                data.append(reinterpret_cast<const char*>(exact.blockData.data()), int(exact.blockData.size()));
                // Only a buffer of exactly sectorSize is stored, replacing any earlier copy, so
                // the last complete transmission wins.
                if (quint32(data.size()) == sectorSize)
                    areas[size_t(current)].sectors[sector] = data;
                break;
            }
            default:
                break;
            }
        }
    }
    // Data without metadata cannot be placed, so a capture without any metadata fails.
    if (areas.empty())
        return fail(QStringLiteral("the capture holds no area metadata"));

    QByteArray out;
    QByteArray header("MMPFUPDD");
    // The format is cut or NUL-padded to eight bytes: "V0.01" gives its five bytes and three NULs.
    QByteArray format = formatVersion.left(8);
    format.append(QByteArray(8 - format.size(), '\0'));
    out.append(header).append(format);
    appendU32(out, quint32(areas.size()));
    for (const AreaCapture& a : areas) {
        // The header's bytes exactly as received, then its sectors in the order of its sector
        // table, whatever order they were sent in.
        out.append(a.header.raw);
        for (const SimSectorEntry& s : a.header.sectors) {
            const auto it = a.sectors.find(s.sectorNumber);
            // Each table entry needs a stored copy of exactly the size the table gives.
            if (it == a.sectors.end() || quint32(it->second.size()) != s.size)
                return fail(QStringLiteral("sector %1 of area \"%2\" was not sent completely")
                                .arg(s.sectorNumber).arg(QString::fromLatin1(a.header.areaName)));
            out.append(it->second);
        }
    }
    // CRC-32 over every byte written so far, appended low byte first.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size()));
    appendU32(out, quint32(crc));
    *image = out;
    return true;
}

bool rebuildImageFromCaptureFile(const QString& path, QByteArray* image, QString* error,
                                 const QByteArray& formatVersion)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read capture \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return rebuildImageFromCapture(file.readAll(), image, error, formatVersion);
}
