// CommandManager: request issuing. Turns one step of the sequencer into traffic: reads the
// values from the image, builds the payload, hands it to its codec and arms its time-out.

#include "engine/CommandManager.h"

#include "messages/BulkDump.h"
#include "messages/CommandIds.h"
#include "messages/ParameterChange.h"
#include "messages/SysexCodec.h"
#include "messages/Trace.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"

#include <algorithm>

namespace {

constexpr int kReplyTimeOutMs = 5000;
constexpr int kUpdateModeEntryTimeOutMs = 61000;
constexpr int kLongTimeOutMs = 30000; // area status, checksum
constexpr int kFlashTimeUnitMs = 100; // erase and write times count in 100 ms

// A device that takes exactly its declared flash time must not time out: the reply still has
// to travel back, so the flash time-outs get the normal reply time on top.
int flashTimeOutMs(int declaredUnits)
{
    return std::max(0, declaredUnits) * kFlashTimeUnitMs + kReplyTimeOutMs;
}

constexpr uchar kMetaDataType = 0x01;
constexpr uchar kCompoundMetaDataType = 0x03;
constexpr uchar kDataBlockType = 0x05;

bool appendBytes(const QByteArray& bytes, std::vector<uchar>& payload)
{
    return appendPacked(reinterpret_cast<const uchar*>(bytes.constData()), static_cast<int>(bytes.size()), payload);
}

} // namespace

void CommandManager::issueRequest(int cmdId, int area, int sector, int block)
{
    if (cmdId < 0 || cmdId > 14 || area < 0 || sector < 0 || block < 0)
        return;
    if (cmdId != eCmd_UpdateDataTransmit)
        m_preparedBlock = PreparedBlock(); // the data run it belonged to is over
    m_currentCommand = cmdId;
    emit commandRequest(cmdId);

    const int areaIndex = area > 0 ? area - 1 : 0;
    const UFAreaData* areaData = m_updateFile->area(areaIndex);
    const UFSector* sectorData = areaData != nullptr ? areaData->sector(sector) : nullptr;

    // Reported instead of sending nothing and waiting for a reply that cannot come.
    auto cannotSend = [this, cmdId](const char* why) {
        KX40T_TRACE("  request not sent : id=%d (%s)", cmdId, why);
        finishCommand(true, cmdId);
    };
    auto needSector = [&]() {
        if (areaData == nullptr) {
            cannotSend("no such area");
            return false;
        }
        if (sectorData == nullptr) {
            cannotSend("no such sector");
            return false;
        }
        return true;
    };

    std::vector<uchar> payload;
    switch (cmdId) {
    case eCmd_None:
        break;

    // F0 id 30 3E 14 00 70 02 F7
    case eCmd_VersionNumber:
        KX40T_TRACE("---> request -- eCmd_VersionNumber");
        m_parameterChange->send(cmdId);
        armTimeOut1(cmdId, kReplyTimeOutMs);
        break;

    // F0 id 30 3E 14 00 70 0A 01 F7
    case eCmd_UpdateModeEntry:
        KX40T_TRACE("---> request -- eCmd_UpdateModeEntry");
        m_parameterChange->send(cmdId);
        armTimeOut2(cmdId, kUpdateModeEntryTimeOutMs);
        break;

    case eCmd_PortSearch:
        KX40T_TRACE("---> request -- eCmd_PortSearch");
        if (searchPort()) {
            stopPolling();
            handleNotify(eCmd_PortSearch, 0);
        }
        break;

    // F0 id 30 3E 14 00 70 01 F7; polled, no time-out of its own
    case eCmd_ModelName:
        KX40T_TRACE("---> request -- eCmd_ModelName");
        m_parameterChange->send(cmdId);
        break;

    // bulk dump: 01 <rawHeader packed>
    case eCmd_MetaDataTransmit:
        if (areaData == nullptr) {
            cannotSend("no such area");
            break;
        }
        KX40T_TRACE("---> request -- eCmd_MetaDataTransmit area=%d", areaIndex);
        if (areaData->rawHeader().isEmpty()) {
            cannotSend("empty metadata");
            break;
        }
        payload.push_back(kMetaDataType);
        appendBytes(areaData->rawHeader(), payload);
        m_bulkDump->send(cmdId, payload);
        armTimeOut1(cmdId, kReplyTimeOutMs);
        break;

    // F0 id 30 3E 14 00 70 03 <sectorNumber:3> <size:5> <checksum:2> F7
    case eCmd_UpdateAreaSetting:
        if (!needSector())
            break;
        KX40T_TRACE("---> request -- eCmd_UpdateAreaSetting area=%d sector=%d", areaIndex, sector);
        append16(sectorData->sectorNumber(), payload);
        append32(static_cast<quint32>(sectorData->size()), payload);
        append8(sectorData->checksum(), payload);
        m_parameterChange->send(cmdId, payload);
        armTimeOut1(cmdId, kReplyTimeOutMs);
        break;

    case eCmd_UpdateDataTransmit: {
        if (!needSector())
            break;
        KX40T_TRACE("---> request -- eCmd_UpdateDataTransmit area=%d sector=%d block=%d", areaIndex, sector, block);
        PreparedBlock& prepared = m_preparedBlock;
        const bool isPrepared = prepared.area == area && prepared.sector == sector && prepared.block == block;
        if (!(isPrepared && prepared.sent)) {
            std::vector<uchar> message;
            if (isPrepared) {
                message.swap(prepared.message);
            } else if (const char* why = buildDataBlock(area, sector, block, &message)) {
                cannotSend(why);
                break;
            }
            sendMessage(message);
        }
        armTimeOut1(cmdId, kReplyTimeOutMs);
        // Ready before the reply: the next block leaves as soon as this one is answered.
        prepareDataBlock(area, sector, block + 1);
        break;
    }

    // nothing is sent: the device reports the sector's status by itself
    case eCmd_UpdateAreaStatus:
        KX40T_TRACE("---> request -- eCmd_UpdateAreaStatus");
        armTimeOut1(cmdId, kLongTimeOutMs);
        break;

    // F0 id 30 3E 14 00 70 07 <sectorNumber:3> F7
    case eCmd_SectorEraseAndUpdate:
        if (!needSector())
            break;
        KX40T_TRACE("---> request -- eCmd_SectorEraseAndUpdate");
        append16(sectorData->sectorNumber(), payload);
        m_parameterChange->send(cmdId, payload);
        armTimeOut1(cmdId, flashTimeOutMs(qint16(sectorData->eraseTime()) + qint16(sectorData->writeTime())));
        break;

    // F0 id 10 3E 14 00 70 08 00 <area checksum:2> F7
    case eCmd_ChecksumNotify: {
        KX40T_TRACE("---> request -- eCmd_ChecksumNotify");
        quint8 checksum = 0;
        if (!areaChecksum(areaIndex, &checksum))
            checksum = 0;
        payload.push_back(0x00);
        append8(checksum, payload);
        m_parameterChange->send(cmdId, payload);
        armTimeOut1(cmdId, kLongTimeOutMs);
        break;
    }

    // F0 id 30 3E 14 00 70 0A 02 F7; the device leaves the bus, no answer is awaited
    case eCmd_Restart:
        KX40T_TRACE("---> request -- eCmd_Restart");
        m_parameterChange->send(cmdId);
        break;

    // bulk dump: 03 <rawHeader packed> for each selected area, each packed on its own
    case eCmd_CompoundMetaDataTransmit:
        KX40T_TRACE("---> request -- eCmd_CompoundMetaDataTransmit");
        payload.push_back(kCompoundMetaDataType);
        for (int i = 0; i < areaCount(); ++i) {
            const UFAreaData* a = m_updateFile->area(i);
            if (a != nullptr && a->selected() && !a->rawHeader().isEmpty())
                appendBytes(a->rawHeader(), payload);
        }
        m_bulkDump->send(cmdId, payload);
        armTimeOut1(cmdId, kReplyTimeOutMs);
        break;

    // F0 id 30 3E 14 00 70 05 <sectorNumber:3> F7
    case eCmd_SectorErase:
        if (!needSector())
            break;
        KX40T_TRACE("---> request -- eCmd_SectorErase");
        append16(sectorData->sectorNumber(), payload);
        m_parameterChange->send(cmdId, payload);
        armTimeOut1(cmdId, flashTimeOutMs(qint16(sectorData->eraseTime())));
        break;

    // F0 id 30 3E 14 00 70 06 <sectorNumber:3> F7
    case eCmd_SectorUpdate:
        if (!needSector())
            break;
        KX40T_TRACE("---> request -- eCmd_SectorUpdate");
        append16(sectorData->sectorNumber(), payload);
        m_parameterChange->send(cmdId, payload);
        armTimeOut1(cmdId, flashTimeOutMs(qint16(sectorData->writeTime())));
        break;
    }
}

// bulk dump: 05 <block + 1:3> <block bytes packed>
const char* CommandManager::buildDataBlock(int area, int sector, int block, std::vector<uchar>* message) const
{
    const UFAreaData* areaData = m_updateFile->area(area > 0 ? area - 1 : 0);
    const UFSector* sectorData = areaData != nullptr ? areaData->sector(sector) : nullptr;
    if (areaData == nullptr)
        return "no such area";
    if (sectorData == nullptr)
        return "no such sector";
    const QByteArray& data = sectorData->data();
    const qint64 blockSize = areaData->blockSize();
    if (data.isEmpty() || blockSize <= 0)
        return "empty sector data or block size 0";
    const qint64 start = blockSize * block;
    if (block < 0 || start >= data.size())
        return "no such block";
    const qint64 length = std::min<qint64>(blockSize, data.size() - start);
    std::vector<uchar> payload;
    payload.push_back(kDataBlockType);
    append16(static_cast<quint32>(block + 1), payload);
    appendPacked(reinterpret_cast<const uchar*>(data.constData()) + start, static_cast<int>(length), payload);
    // A block too long for one message leaves as nothing; its reply time-out reports it.
    if (!BulkDump::frame(eCmd_UpdateDataTransmit, payload, message))
        message->clear();
    return nullptr;
}

void CommandManager::prepareDataBlock(int area, int sector, int block)
{
    PreparedBlock next;
    next.area = area;
    next.sector = sector;
    next.block = block;
    if (buildDataBlock(area, sector, block, &next.message) != nullptr || next.message.empty())
        next = PreparedBlock(); // past the sector's last block: nothing to prepare
    m_preparedBlock = std::move(next);
}

bool CommandManager::sendPreparedDataBlock(int area, int sector, int block)
{
    PreparedBlock& prepared = m_preparedBlock;
    if (prepared.sent || prepared.message.empty() || prepared.area != area || prepared.sector != sector
        || prepared.block != block)
        return false;
    sendMessage(prepared.message);
    prepared.sent = true;
    prepared.message.clear();
    return true;
}

bool CommandManager::areaChecksum(int areaIndex, quint8* out) const
{
    const UFAreaData* area = m_updateFile->area(areaIndex);
    if (area == nullptr || area->sectorListSize() == 0 || out == nullptr)
        return false;
    quint8 sum = 0;
    for (int i = 0; i < area->sectorListSize(); ++i) {
        if (const UFSector* sector = area->sector(i)) {
            for (const char byte : sector->data())
                sum = static_cast<quint8>(sum + static_cast<uchar>(byte));
        }
    }
    *out = static_cast<quint8>(-sum);
    return true;
}
