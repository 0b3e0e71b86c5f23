/*
 * Maps reply bytes to command ids and builds the two message frames: bulk dumps, with a 14-bit
 * count and a checksum, and parameter messages, with neither. Both builders write *out only on
 * success, swapping the finished message in.
 */
#include "messages/MessageLayout.h"

#include "messages/CommandIds.h"
#include "messages/SysexCodec.h"

int commandIdForReplyByte(uchar commandByte)
{
    switch (commandByte) {
    case 0x01: return eCmd_ModelName;
    case 0x02: return eCmd_VersionNumber;
    case 0x03: return eCmd_UpdateAreaSetting;
    case 0x04: return eCmd_UpdateAreaStatus;
    case 0x05: return eCmd_SectorErase;
    case 0x06: return eCmd_SectorUpdate;
    case 0x07: return eCmd_SectorEraseAndUpdate;
    case 0x09: return eCmd_ChecksumNotify;
    case 0x0A: return eCmd_UpdateModeEntry;
    default: return eCmd_None;
    }
}

// Bulk replies are told apart by a type byte after the address, not by the command byte the
// parameter replies use.
int commandIdForReplyType(uchar typeByte)
{
    switch (typeByte) {
    case kBulkTypeMetaDataReply: return eCmd_MetaDataTransmit;
    case kBulkTypeCompoundMetaDataReply: return eCmd_CompoundMetaDataTransmit;
    case kBulkTypeDataReply: return eCmd_UpdateDataTransmit;
    default: return eCmd_None;
    }
}

bool frameBulkDump(const std::vector<uchar>& payload, std::vector<uchar>* out)
{
    if (out == nullptr || payload.size() > static_cast<size_t>(kBulkMaxPayload))
        return false;
    // The count is split into two 7-bit bytes: a 200-byte payload gives 202, sent as 01 4A.
    const int count = int(payload.size()) + 2;   // 00 70 and the payload, not the 14
    std::vector<uchar> message;
    message.reserve(payload.size() + kBulkOverhead);
    message.insert(message.end(), {kSysexStart, MANUFACTURER_ID, kKindBulkDump, kLayoutByte,
                                   uchar((count >> 7) & 0x7F), uchar(count & 0x7F),
                                   kAddressByte0, kAddressByte1, kAddressByte2});
    message.insert(message.end(), payload.begin(), payload.end());
    // The sum starts at index 7, the first byte the count covers, and goes just before F7.
    message.push_back(checksum7(message, 7, count + 6));
    message.push_back(kSysexEnd);
    out->swap(message);
    return true;
}

bool frameParameterMessage(uchar kind, const std::vector<uchar>& payload, std::vector<uchar>* out)
{
    // Unlike bulk dumps there is no length cap here, and an empty payload is refused.
    if (out == nullptr || payload.empty()
        || (kind != kKindParameterChange && kind != kKindParameterRequest))
        return false;
    std::vector<uchar> message;
    message.reserve(payload.size() + kParameterOverhead);
    message.insert(message.end(), {kSysexStart, MANUFACTURER_ID, kind, kLayoutByte,
                                   kAddressByte0, kAddressByte1, kAddressByte2});
    message.insert(message.end(), payload.begin(), payload.end());
    message.push_back(kSysexEnd);
    out->swap(message);
    return true;
}
