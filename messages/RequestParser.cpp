// The device's side of the requests: recognises each request of the command catalogue.
#include "messages/DeviceProtocol.h"

#include "messages/CommandIds.h"
#include "messages/MessageLayout.h"
#include "messages/SysexCodec.h"

namespace {

// Formats a byte for error text as 0x plus two upper-case hex digits: 0xf7 gives "0xF7" and 7
// gives "0x07". The prefix is added after toUpper, so its x stays lower-case.
QString hexByte(uchar b)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// Checks one message in a single pass. run checks the framing shared by both kinds, then hands off
// to parseBulk or parseParameter by kind. Every refusal goes through fail, and fields are written
// to m_out as they are read.
class Parser {
public:
    // A negative expectedBlockLength accepts data blocks of any whole-group length; 0 or more sets
    // the size fitUnpacked is given.
    Parser(const uchar* data, int length, ParsedRequest* out, QString* error, int expectedBlockLength)
        : m_data(data), m_length(length), m_out(out), m_error(error), m_expectedBlock(expectedBlockLength) {}

    bool run();

private:
    // Every refusal funnels through here and returns false at once, so error holds the reason of
    // the check that refused. A null error pointer just drops the text.
    bool fail(const QString& why)
    {
        if (m_error != nullptr)
            *m_error = why;
        return false;
    }
    bool parseBulk();
    bool parseParameter();
    bool takeHeader(const uchar* packed, int available, int* consumed, std::vector<uchar>* header,
                    const QString& context);
    bool takeNumber(const uchar*& cursor, int& remaining, int bytes, quint32* value, const QString& field);

    const uchar* m_data;
    int m_length;
    ParsedRequest* m_out;
    QString* m_error;
    int m_expectedBlock;
};

bool Parser::run()
{
    // A parameter message is 8 framing bytes plus at least a command byte, so 9 bytes is the floor
    // for either kind. Bulk dumps check their own larger minimum later.
    if (m_data == nullptr || m_length < kParameterOverhead + 1)
        return fail(QStringLiteral("message too short (%1 bytes)").arg(m_length));
    if (m_data[0] != kSysexStart)
        return fail(QStringLiteral("message does not start with F0"));
    if (m_data[m_length - 1] != kSysexEnd)
        return fail(QStringLiteral("message does not end with F7"));
    if (m_data[1] != MANUFACTURER_ID)
        return fail(QStringLiteral("wrong manufacturer id %1").arg(hexByte(m_data[1])));
    // Every byte between F0 and F7 must be 7-bit. The offset returned counts from byte 1, hence
    // high + 1 for the position in the whole message.
    if (const int high = firstHighByte(m_data + 1, m_length - 2); high >= 0)
        return fail(QStringLiteral("byte %1 (%2) is not a 7-bit byte").arg(high + 1).arg(hexByte(m_data[high + 1])));
    if (m_data[3] != kLayoutByte)
        return fail(QStringLiteral("byte 3 is %1, not 0x3E").arg(hexByte(m_data[3])));
    // Only the high nibble of byte 2 picks the kind; its low nibble is not checked here.
    switch (m_data[2] & 0xF0) {
    case kKindBulkDump:
        return parseBulk();
    case kKindParameterChange:
    case kKindParameterRequest:
        return parseParameter();
    default:
        return fail(QStringLiteral("unknown message kind %1").arg(hexByte(m_data[2])));
    }
}

bool Parser::takeNumber(const uchar*& cursor, int& remaining, int bytes, quint32* value, const QString& field)
{
    // The first 7-bit group carries only the top bits: 1 of 8, 2 of 16, 4 of 32.
    const uchar firstMax = bytes == 2 ? 0x01 : bytes == 3 ? 0x03 : 0x0F;
    // The length is checked before cursor[0] is read, so a field that is cut short is refused
    // without reading past it.
    if (remaining < bytes)
        return fail(QStringLiteral("%1 is cut short").arg(field));
    // Refuses values wider than the field. A 16-bit field spans 3 bytes of 2 + 7 + 7 bits, so its
    // first byte may be at most 0x03: 03 7F 7F is 0xFFFF, and 04 00 00 is refused.
    if (cursor[0] > firstMax)
        return fail(QStringLiteral("%1 is out of range").arg(field));
    bool ok = false;
    // Any width other than 2 or 3 reads a 32-bit value from 5 bytes; every caller here passes 2, 3
    // or 5.
    if (bytes == 2) {
        quint8 v = 0;
        ok = read8(cursor, remaining, &v);
        *value = v;
    } else if (bytes == 3) {
        quint16 v = 0;
        ok = read16(cursor, remaining, &v);
        *value = v;
    } else {
        ok = read32(cursor, remaining, value);
    }
    // fail returns false, so a refused read yields false with its reason recorded; a successful
    // read never calls fail.
    return ok || fail(QStringLiteral("%1 cannot be read").arg(field));
}

// Unpacks one area header and sets *consumed to the packed bytes it used, so the caller can step
// to the next header.
bool Parser::takeHeader(const uchar* packed, int available, int* consumed, std::vector<uchar>* header,
                        const QString& context)
{
    // The header's own first field gives its length; it sits in the first packed group.
    std::vector<uchar> first;
    // The first 8 packed bytes are unpacked on their own, only far enough to read the header's
    // length from its first four bytes.
    if (available < 8 || !unpack7(packed, 8, &first))
        return fail(QStringLiteral("%1: truncated area header").arg(context));
    // The length is little-endian; for example, unpacked bytes 20 01 00 00 give 0x120 = 288.
    const quint32 headerLength = quint32(first[0]) | quint32(first[1]) << 8 | quint32(first[2]) << 16
                                 | quint32(first[3]) << 24;
    if (headerLength < quint32(kAreaHeaderFixedLength))
        return fail(QStringLiteral("%1: header length %2 is below %3").arg(context).arg(headerLength)
                        .arg(kAreaHeaderFixedLength));
    // Packing only grows data, so a length beyond the bytes at hand cannot fit.
    if (headerLength > quint32(available) || packedSize(int(headerLength)) > available)
        return fail(QStringLiteral("%1: header length %2 runs past the message").arg(context).arg(headerLength));
    // The checks above hold headerLength within available, so int(headerLength) cannot wrap,
    // either here or in the packedSize call they guard.
    const int packedLength = packedSize(int(headerLength));
    // This four-argument unpack7 yields exactly headerLength bytes; a refusal is reported as
    // non-zero padding.
    if (!unpack7(packed, packedLength, int(headerLength), header))
        return fail(QStringLiteral("%1: header packing has non-zero padding").arg(context));
    // The sector count is the little-endian 16-bit field at unpacked bytes 80 and 81. The length
    // must equal the fixed part plus one entry per sector, and counts of 0x8000 or more are
    // refused outright.
    const quint16 sectorCount = quint16((*header)[80] | (*header)[81] << 8);
    if (sectorCount >= 0x8000
        || headerLength != quint32(kAreaHeaderFixedLength + kSectorEntryLength * sectorCount))
        return fail(QStringLiteral("%1: header length %2 does not match %3 sectors").arg(context)
                        .arg(headerLength).arg(sectorCount));
    *consumed = packedLength;
    return true;
}

// F0 id 00 3E <L hi> <L lo> 14 00 70 <type> ... <sum> F7
bool Parser::parseBulk()
{
    // There must be at least a type byte after the 11 bytes of bulk framing, so byte 9 exists.
    if (m_length < kBulkOverhead + 1)
        return fail(QStringLiteral("bulk dump too short (%1 bytes)").arg(m_length));
    if (m_data[6] != kAddressByte0 || m_data[7] != kAddressByte1 || m_data[8] != kAddressByte2)
        return fail(QStringLiteral("bulk dump lacks 14 00 70"));
    // The count is two 7-bit bytes, high byte first, and must equal m_length - 9. A payload of 02
    // status gives a 13-byte message and a count of 4, sent as 00 04.
    const int count = m_data[4] << 7 | m_data[5];
    if (count != m_length - 9)
        return fail(QStringLiteral("byte count %1 does not match the message (%2)").arg(count).arg(m_length - 9));
    // The sum starts at byte 7, where the address's 00 70 begins, and is bounded by m_length - 3,
    // the last payload byte. The byte before F7 must match it.
    const uchar sum = checksum7(m_data, m_length, 7, m_length - 3);
    if (m_data[m_length - 2] != sum)
        return fail(QStringLiteral("checksum %1, expected %2").arg(hexByte(m_data[m_length - 2])).arg(hexByte(sum)));

    const uchar type = m_data[9];
    const uchar* body = m_data + 10;
    // The payload after the type byte runs from offset 10 to just before the checksum, m_length -
    // 12 bytes; a 13-byte message has 1.
    int remaining = m_length - 12;
    switch (type) {
    // payload 01 <header packed>
    case kBulkTypeMetaData: {
        std::vector<uchar> header;
        int used = 0;
        if (!takeHeader(body, remaining, &used, &header, QStringLiteral("metadata")))
            return false;
        // A plain metadata dump holds exactly one header, and leftover packed bytes refuse it.
        if (used != remaining)
            return fail(QStringLiteral("metadata: %1 bytes after the area header").arg(remaining - used));
        m_out->areaHeaders.push_back(std::move(header));
        m_out->cmdId = eCmd_MetaDataTransmit;
        return true;
    }
    // payload 03 {<header packed>}*
    case kBulkTypeCompoundMetaData: {
        std::vector<std::vector<uchar>> headers;
        // Headers are taken back to back until the bytes run out, and a header that fails refuses
        // the whole dump. With no bytes after the type byte, the list stays empty.
        while (remaining > 0) {
            std::vector<uchar> header;
            int used = 0;
            const QString context = QStringLiteral("compound metadata: area header %1").arg(headers.size() + 1);
            if (!takeHeader(body, remaining, &used, &header, context))
                return false;
            headers.push_back(std::move(header));
            body += used;
            remaining -= used;
        }
        m_out->areaHeaders = std::move(headers);
        m_out->cmdId = eCmd_CompoundMetaDataTransmit;
        return true;
    }
    // payload 05 <block:3> <data packed>
    case kBulkTypeData: {
        quint32 block = 0;
        // The block number is a 16-bit value in 3 bytes, and blocks count from 1.
        if (!takeNumber(body, remaining, 3, &block, QStringLiteral("block number")))
            return false;
        if (block == 0)
            return fail(QStringLiteral("block number 0 (blocks count from 1)"));
        std::vector<uchar> data;
        if (remaining <= 0)
            return fail(QStringLiteral("data block without data"));
        // With no expected size, any whole number of packed groups passes. With one, fitUnpacked
        // must also accept the unpacked data against that size.
        const bool ok = unpack7(body, remaining, &data) && (m_expectedBlock < 0 || fitUnpacked(&data, m_expectedBlock));
        if (!ok) {
            if (m_expectedBlock >= 0)
                return fail(QStringLiteral("data block of %1 packed bytes does not hold %2 data bytes")
                                .arg(remaining).arg(m_expectedBlock));
            return fail(QStringLiteral("data block of %1 packed bytes is not whole groups").arg(remaining));
        }
        // After takeNumber's range check the block is at most 0xFFFF, so the cast keeps every bit.
        m_out->blockNumber = quint16(block);
        m_out->blockData = std::move(data);
        m_out->cmdId = eCmd_UpdateDataTransmit;
        return true;
    }
    default:
        return fail(QStringLiteral("unknown bulk type %1").arg(hexByte(type)));
    }
}

// F0 id <10|30> 3E 14 00 70 <command> ... F7
bool Parser::parseParameter()
{
    if (m_data[4] != kAddressByte0 || m_data[5] != kAddressByte1 || m_data[6] != kAddressByte2)
        return fail(QStringLiteral("parameter message lacks 14 00 70"));
    const uchar kind = m_data[2] & 0xF0;
    const uchar command = m_data[7];
    const uchar* body = m_data + 8;
    // remaining counts the bytes between the command byte and F7.
    int remaining = m_length - 9;

    struct Shape {
        int cmdId;
        uchar kind;
        int bodyLength;
    };
    // Each command byte fixes its id, the one kind it may arrive as, and its body length after the
    // command byte. The checksum notification alone is a change.
    Shape shape{eCmd_None, kKindParameterRequest, 0};
    switch (command) {
    case kCmdByteModelName: shape = {eCmd_ModelName, kKindParameterRequest, 0}; break;
    case kCmdByteVersionNumber: shape = {eCmd_VersionNumber, kKindParameterRequest, 0}; break;
    case kCmdByteAreaSetting: shape = {eCmd_UpdateAreaSetting, kKindParameterRequest, 10}; break;
    case kCmdByteSectorErase: shape = {eCmd_SectorErase, kKindParameterRequest, 3}; break;
    case kCmdByteSectorUpdate: shape = {eCmd_SectorUpdate, kKindParameterRequest, 3}; break;
    case kCmdByteSectorEraseAndUpdate: shape = {eCmd_SectorEraseAndUpdate, kKindParameterRequest, 3}; break;
    case kCmdByteChecksumNotify: shape = {eCmd_ChecksumNotify, kKindParameterChange, 3}; break;
    case kCmdByteMode:
        // The mode byte is read only after the body is known to be one byte long.
        if (remaining != 1)
            return fail(QStringLiteral("mode request of %1 bytes").arg(m_length));
        if (body[0] == kModeUpdateEntry)
            shape = {eCmd_UpdateModeEntry, kKindParameterRequest, 1};
        else if (body[0] == kModeRestart)
            shape = {eCmd_Restart, kKindParameterRequest, 1};
        else
            return fail(QStringLiteral("unknown mode %1").arg(hexByte(body[0])));
        break;
    default:
        return fail(QStringLiteral("unknown command byte %1").arg(hexByte(command)));
    }
    if (kind != shape.kind)
        return fail(QStringLiteral("command %1 sent as %2").arg(hexByte(command))
                        .arg(kind == kKindParameterChange ? QStringLiteral("a change") : QStringLiteral("a request")));
    // For example, a sector erase carries a 3-byte body, so its whole message is 8 + 1 + 3 = 12
    // bytes; the error text reports these totals.
    if (remaining != shape.bodyLength)
        return fail(QStringLiteral("command %1: %2 bytes, expected %3").arg(hexByte(command)).arg(m_length)
                        .arg(shape.bodyLength + kParameterOverhead + 1));

    quint32 value = 0;
    switch (shape.cmdId) {
    // The 10 bytes are sector number (3), size (5) and checksum (2), read in order as each
    // takeNumber call advances body.
    case eCmd_UpdateAreaSetting:
        if (!takeNumber(body, remaining, 3, &value, QStringLiteral("sector number")))
            return false;
        m_out->sectorNumber = quint16(value);
        if (!takeNumber(body, remaining, 5, &value, QStringLiteral("sector size")))
            return false;
        m_out->size = value;
        if (!takeNumber(body, remaining, 2, &value, QStringLiteral("sector checksum")))
            return false;
        m_out->checksum = quint8(value);
        break;
    case eCmd_SectorErase:
    case eCmd_SectorUpdate:
    case eCmd_SectorEraseAndUpdate:
        if (!takeNumber(body, remaining, 3, &value, QStringLiteral("sector number")))
            return false;
        m_out->sectorNumber = quint16(value);
        break;
    case eCmd_ChecksumNotify:
        // Reading body[0] is within bounds because the body was checked to be 3 bytes: a 00
        // sub-command byte, then a 2-byte checksum.
        if (body[0] != 0x00)
            return fail(QStringLiteral("checksum notification with sub-command %1").arg(hexByte(body[0])));
        ++body;
        --remaining;
        if (!takeNumber(body, remaining, 2, &value, QStringLiteral("area checksum")))
            return false;
        m_out->areaChecksum = quint8(value);
        break;
    default:
        break;
    }
    // cmdId is set only after every field has been read, so the result is complete whenever run
    // returns true.
    m_out->cmdId = shape.cmdId;
    return true;
}

} // namespace

// A null out refuses without touching error. On success error is left as it was, because only fail
// writes it.
bool parseRequest(const uchar* data, int length, ParsedRequest* out, QString* error, int expectedBlockLength)
{
    if (out == nullptr)
        return false;
    // Fields are gathered apart so that a refused request leaves a clean result.
    ParsedRequest parsed;
    const bool ok = Parser(data, length, &parsed, error, expectedBlockLength).run();
    *out = ok ? std::move(parsed) : ParsedRequest{};
    return ok;
}
