/*
 * Builds and recognises bulk-dump messages. send and sendDump frame a payload through
 * frameBulkDump and pass the bytes to the sink's sendMessage. receive checks a reply's header and
 * hands it to the sink's onReply with its command id. The sink is not owned.
 */
#include "messages/BulkDump.h"

#include "messages/CommandIds.h"
#include "messages/MessageLayout.h"
#include "messages/SysexCodec.h"

BulkDump::BulkDump(MessageSink* manager) : m_manager(manager) {}

bool BulkDump::send(int cmdId, const std::vector<uchar>& payload)
{
    std::vector<uchar> message;
    if (m_manager == nullptr || !frame(cmdId, payload, &message))
        return false;
    return m_manager->sendMessage(message);
}

// Static, so a message can be built without a sink; ids other than the three transmit commands are
// refused.
bool BulkDump::frame(int cmdId, const std::vector<uchar>& payload, std::vector<uchar>* message)
{
    switch (cmdId) {
    case eCmd_MetaDataTransmit:
    case eCmd_UpdateDataTransmit:
    case eCmd_CompoundMetaDataTransmit:
        return frameBulkDump(payload, message);
    default:
        return false;
    }
}

// F0 id 00 3E <L hi> <L lo> 14 00 70 <payload> <sum> F7
bool BulkDump::sendDump(const std::vector<uchar>& payload)
{
    std::vector<uchar> message;
    if (m_manager == nullptr || !frameBulkDump(payload, &message))
        return false;
    return m_manager->sendMessage(message);
}

bool BulkDump::receive(const uchar* data, int length)
{
    if (data == nullptr || length < 10 || m_manager == nullptr)
        return false;
    traceReceived(data, length);
    if (data[0] != kSysexStart || data[1] != MANUFACTURER_ID)
        return false;
    // 0x0n carries two count bytes at 4 and 5; 0x2n has none. Neither count nor checksum is checked.
    int pos = 0;
    // The high nibble of the kind byte places the address. With count bytes it starts at 6, so the
    // type byte is data[9], which length >= 10 keeps inside the message. Without them the type
    // byte is data[7].
    switch (data[2] & 0xF0) {
    case kKindBulkDump: pos = 6; break;
    case kKindBulkNoCount: pos = 4; break;
    default: return false;
    }
    if (data[3] != kLayoutByte || data[pos] != kAddressByte0 || data[pos + 1] != kAddressByte1
        || data[pos + 2] != kAddressByte2)
        return false;
    const int cmdId = commandIdForReplyType(data[pos + 3]);
    if (cmdId == eCmd_None)
        return false;
    m_manager->onReply(cmdId, data, length);
    return true;
}
