/*
 * Turns a command id into a parameter message for the sink, and recognises incoming parameter
 * replies. send picks the command bytes for cmdId and puts them before any payload. It then routes
 * through sendRequest or sendChange to sendFramed, which frames the bytes with
 * frameParameterMessage and calls sendMessage. receive checks the frame, maps the command byte at
 * offset 7 to a command id and hands the whole reply to onReply.
 */
#include "messages/ParameterChange.h"

#include "messages/CommandIds.h"
#include "messages/MessageLayout.h"
#include "messages/SysexCodec.h"

ParameterChange::ParameterChange(MessageSink* manager) : m_manager(manager) {}

bool ParameterChange::send(int cmdId, const std::vector<uchar>& payload)
{
    std::vector<uchar> body;
    // Fills body with the command byte followed by the caller's payload. An empty payload refuses
    // the command, and the && in the cases below means nothing is framed or sent then.
    const auto withPayload = [&](uchar commandByte) {
        if (payload.empty())
            return false;
        body.push_back(commandByte);
        body.insert(body.end(), payload.begin(), payload.end());
        return true;
    };
    switch (cmdId) {
    // F0 id 30 3E 14 00 70 02 F7
    case eCmd_VersionNumber:
        return sendRequest({kCmdByteVersionNumber});
    // F0 id 30 3E 14 00 70 0A 01 F7
    case eCmd_UpdateModeEntry:
        return sendRequest({kCmdByteMode, kModeUpdateEntry});
    // F0 id 30 3E 14 00 70 01 F7
    case eCmd_ModelName:
        return sendRequest({kCmdByteModelName});
    // F0 id 30 3E 14 00 70 0A 02 F7
    case eCmd_Restart:
        return sendRequest({kCmdByteMode, kModeRestart});
    // F0 id 30 3E 14 00 70 03 <sector:3> <size:5> <checksum:2> F7
    case eCmd_UpdateAreaSetting:
        return withPayload(kCmdByteAreaSetting) && sendRequest(body);
    // F0 id 30 3E 14 00 70 07 <sector:3> F7
    case eCmd_SectorEraseAndUpdate:
        return withPayload(kCmdByteSectorEraseAndUpdate) && sendRequest(body);
    // F0 id 30 3E 14 00 70 05 <sector:3> F7
    case eCmd_SectorErase:
        return withPayload(kCmdByteSectorErase) && sendRequest(body);
    // F0 id 30 3E 14 00 70 06 <sector:3> F7
    case eCmd_SectorUpdate:
        return withPayload(kCmdByteSectorUpdate) && sendRequest(body);
    // F0 id 10 3E 14 00 70 08 00 <area checksum:2> F7
    case eCmd_ChecksumNotify:
        // The checksum notification is the one command sent as a change (0x10) rather than a
        // request. Only 08 is added here, so the caller's payload must begin with the 00 byte
        // shown above.
        return withPayload(kCmdByteChecksumNotify) && sendChange(body);
    default:
        return false;
    }
}

bool ParameterChange::sendChange(const std::vector<uchar>& payload)
{
    return sendFramed(kKindParameterChange, payload);
}

bool ParameterChange::sendRequest(const std::vector<uchar>& payload)
{
    return sendFramed(kKindParameterRequest, payload);
}

bool ParameterChange::sendFramed(uchar kind, const std::vector<uchar>& payload)
{
    std::vector<uchar> message;
    // A null sink fails here before anything is queued. So does a payload that
    // frameParameterMessage refuses, which happens for an empty payload or a kind other than
    // 0x10/0x30.
    if (m_manager == nullptr || !frameParameterMessage(kind, payload, &message))
        return false;
    return m_manager->sendMessage(message);
}

bool ParameterChange::receive(const uchar* data, int length)
{
    traceReceived(data, length);
    if (m_manager == nullptr || !isParameterMessage(data, length))
        return false;
    if (data[0] != kSysexStart || data[1] != MANUFACTURER_ID)
        return false;
    // Offset 7 is the command byte that follows F0 id kind 3E 14 00 70. An unmapped byte returns
    // false without calling onReply.
    const int cmdId = commandIdForReplyByte(data[7]);
    if (cmdId == eCmd_None)
        return false;
    m_manager->onReply(cmdId, data, length);
    return true;
}
