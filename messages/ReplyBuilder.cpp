// The device's side of the replies: one builder per reply layout of the command catalogue.
#include "messages/DeviceProtocol.h"

#include "messages/CommandIds.h"
#include "messages/MessageLayout.h"
#include "messages/SysexCodec.h"

namespace {

constexpr int kModelNameField = 16;
constexpr int kTextField = 8;

bool sevenBit(quint8 status)
{
    return status < 0x80;
}

// Appends text NUL-padded to width; false when it is too long or not 7-bit.
bool appendText(const QByteArray& text, int width, std::vector<uchar>& out)
{
    if (text.size() > width)
        return false;
    for (char c : text) {
        if (uchar(c) >= 0x80)
            return false;
        out.push_back(uchar(c));
    }
    out.insert(out.end(), size_t(width - text.size()), 0);
    return true;
}

bool appendText(const QString& text, int width, std::vector<uchar>& out)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return appendText(text.toLatin1(), width, out);
}

std::vector<uchar> parameterReply(const std::vector<uchar>& payload)
{
    std::vector<uchar> message;
    frameParameterMessage(kKindParameterChange, payload, &message);
    return message;
}

std::vector<uchar> bulkReply(const std::vector<uchar>& payload)
{
    std::vector<uchar> message;
    frameBulkDump(payload, &message);
    return message;
}

} // namespace

// F0 id 10 3E 14 00 70 01 <status> <model name: 16> F7
std::vector<uchar> buildModelNameReply(quint8 status, const QByteArray& modelName)
{
    std::vector<uchar> payload{kCmdByteModelName, status};
    if (!sevenBit(status) || !appendText(modelName, kModelNameField, payload))
        return {};
    return parameterReply(payload);
}

// F0 id 10 3E 14 00 70 02 <status> {<area name: 8> <version: 8>}* F7
std::vector<uchar> buildVersionNumberReply(quint8 status, const QList<VersionRecord>& records)
{
    std::vector<uchar> payload{kCmdByteVersionNumber, status};
    if (!sevenBit(status))
        return {};
    for (const VersionRecord& record : records) {
        if (!appendText(record.areaName, kTextField, payload) || !appendText(record.version, kTextField, payload))
            return {};
    }
    return parameterReply(payload);
}

// F0 id 10 3E 14 00 70 0A 01 <status> F7
std::vector<uchar> buildUpdateModeEntryReply(quint8 status)
{
    if (!sevenBit(status))
        return {};
    return parameterReply({kCmdByteMode, kModeUpdateEntry, status});
}

// F0 id 10 3E 14 00 70 <03|07|05|06> <status> <value:3> F7
std::vector<uchar> buildSectorReply(int cmdId, quint8 status, quint16 value)
{
    uchar command = 0;
    switch (cmdId) {
    case eCmd_UpdateAreaSetting: command = kCmdByteAreaSetting; break;
    case eCmd_SectorEraseAndUpdate: command = kCmdByteSectorEraseAndUpdate; break;
    case eCmd_SectorErase: command = kCmdByteSectorErase; break;
    case eCmd_SectorUpdate: command = kCmdByteSectorUpdate; break;
    default: return {};
    }
    if (!sevenBit(status))
        return {};
    std::vector<uchar> payload{command, status};
    append16(value, payload);
    return parameterReply(payload);
}

// F0 id 10 3E 14 00 70 09 <status> F7
std::vector<uchar> buildChecksumNotifyReply(quint8 status)
{
    if (!sevenBit(status))
        return {};
    return parameterReply({kCmdByteChecksumReply, status});
}

// F0 id 10 3E 14 00 70 04 <status> <sector:3> <size:5> <checksum:2> F7
std::vector<uchar> buildUpdateAreaStatusReply(quint8 status, quint16 sectorNumber, quint32 size, quint8 checksum)
{
    if (!sevenBit(status))
        return {};
    std::vector<uchar> payload{kCmdByteAreaStatus, status};
    append16(sectorNumber, payload);
    append32(size, payload);
    append8(checksum, payload);
    return parameterReply(payload);
}

// F0 id 00 3E 00 04 14 00 70 <02|04> <status> <sum> F7
std::vector<uchar> buildMetaDataReply(int cmdId, quint8 status)
{
    uchar type = 0;
    switch (cmdId) {
    case eCmd_MetaDataTransmit: type = kBulkTypeMetaDataReply; break;
    case eCmd_CompoundMetaDataTransmit: type = kBulkTypeCompoundMetaDataReply; break;
    default: return {};
    }
    if (!sevenBit(status))
        return {};
    return bulkReply({type, status});
}

// F0 id 00 3E 00 07 14 00 70 06 <status> <value:3> <sum> F7
std::vector<uchar> buildUpdateDataReply(quint8 status, quint16 value)
{
    if (!sevenBit(status))
        return {};
    std::vector<uchar> payload{kBulkTypeDataReply, status};
    append16(value, payload);
    return bulkReply(payload);
}
