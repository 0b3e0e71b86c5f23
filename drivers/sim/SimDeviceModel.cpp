/*
 * Turns each host SysEx request into reply messages, a bus change and changes to the device state,
 * reporting flash delays as milliseconds rather than waiting them out. handleMessage filters and
 * parses a request, counts it per command so fault rules can pick it out, answers identity and
 * mode requests itself and passes update requests to handleUpdateRequest, which dispatches to the
 * per-command handlers. Those handlers share session state: the announced compound headers, the
 * current area and its session, the sector being received and the erased sectors, all reset by
 * clearSession on construction, update-mode entry and restart. The expected order is metadata,
 * area setting, data blocks, erase or write, checksum, then restart, which is where a verified
 * area's version enters the state.
 */
#include "drivers/sim/SimDeviceModel.h"

#include "messages/CommandIds.h"
#include "messages/MessageLayout.h"
#include "messages/SysexCodec.h"

#include <algorithm>
#include <cmath>

namespace {

// Two's-complement sum: the byte sum plus the result is 0 modulo 256, seeded with seed. Example:
// bytes 0x01 and 0x02 sum to 3, so the result is 0xFD, and 3 + 0xFD = 0x100.
quint8 sumChecksum(const QByteArray& data, quint32 seed = 0)
{
    quint32 sum = seed;
    for (char c : data)
        sum += uchar(c);
    return quint8(-sum & 0xFF);
}

// The command of a request the parser refused, told from its kind and command/type byte, so
// that it can still be answered NG; 0 when it cannot be told.
int guessCommand(const uchar* data, int length)
{
    // A request shorter than 8 bytes cannot hold the command byte at index 7.
    if (length < 8)
        return eCmd_None;
    // The message kind is the high nibble of byte 2; the low nibble is ignored.
    const uchar kind = data[2] & 0xF0;
    if (kind == kKindParameterChange || kind == kKindParameterRequest) {
        switch (data[7]) {
        case kCmdByteModelName: return eCmd_ModelName;
        case kCmdByteVersionNumber: return eCmd_VersionNumber;
        case kCmdByteAreaSetting: return eCmd_UpdateAreaSetting;
        case kCmdByteSectorErase: return eCmd_SectorErase;
        case kCmdByteSectorUpdate: return eCmd_SectorUpdate;
        case kCmdByteSectorEraseAndUpdate: return eCmd_SectorEraseAndUpdate;
        case kCmdByteChecksumNotify: return eCmd_ChecksumNotify;
        case kCmdByteMode:
            // The mode command means restart only when byte 8 holds the restart value and more
            // than 9 bytes are present; otherwise it is taken as an update-mode entry.
            return length > 9 && data[8] == kModeRestart ? eCmd_Restart : eCmd_UpdateModeEntry;
        default: return eCmd_None;
        }
    }
    // Bulk dumps carry their type at byte 9, bulk messages without a count at byte 7; at least one
    // byte must follow the type.
    const int typeAt = kind == kKindBulkDump ? 9 : kind == kKindBulkNoCount ? 7 : -1;
    if (typeAt < 0 || length <= typeAt + 1)
        return eCmd_None;
    switch (data[typeAt]) {
    case kBulkTypeMetaData: return eCmd_MetaDataTransmit;
    case kBulkTypeCompoundMetaData: return eCmd_CompoundMetaDataTransmit;
    case kBulkTypeData: return eCmd_UpdateDataTransmit;
    default: return eCmd_None;
    }
}

} // namespace

SimDeviceModel::SimDeviceModel(const SimSettings& settings, const SimDeviceState& state)
    : m_settings(settings), m_state(state)
{
    clearSession();
}

// Counters start at 0, so the first reply to a command gets count 1. Ids outside the counter table
// get 0 and are not counted. clearSession does not reset these counters.
int SimDeviceModel::nextCount(int cmdId)
{
    if (cmdId <= 0 || cmdId >= int(m_replyCount.size()))
        return 0;
    return ++m_replyCount[size_t(cmdId)];
}

// Forced NG when any configured rule matches this command and its count, so a rule can pick out,
// for example, only the third reply to one command.
bool SimDeviceModel::isForcedNg(int cmdId, int count) const
{
    return std::any_of(m_settings.faults.ng.begin(), m_settings.faults.ng.end(),
                       [&](const SimReplyRule& r) { return r.matches(cmdId, count); });
}

// A unit is 100 ms before scaling: 5 units at a scale of 0.5 give lround(250.0) = 250 ms. Instant
// flash timing gives 0 whatever the units.
int SimDeviceModel::flashTimeMs(int units) const
{
    if (m_settings.flash == SimFlashTiming::Instant)
        return 0;
    return int(std::lround(units * 100.0 * m_settings.flashScale));
}

// Returns false so that checks can end with return refuse(...), recording the reason for
// lastRefusal.
bool SimDeviceModel::refuse(const QString& why)
{
    m_lastError = why;
    return false;
}

// replyFor returns an empty vector for commands without a reply, and these are dropped here.
void SimDeviceModel::addReply(SimModelOutput* out, int cmdId, int count, std::vector<uchar> bytes, int afterMs)
{
    if (bytes.empty())
        return; // nothing the wire can carry
    out->replies.push_back({cmdId, count, std::move(bytes), afterMs});
}

std::vector<uchar> SimDeviceModel::replyFor(int cmdId, quint8 status, quint16 value) const
{
    switch (cmdId) {
    case eCmd_ModelName:
        return buildModelNameReply(status, m_settings.modelName);
    case eCmd_VersionNumber: {
        QList<VersionRecord> records;
        for (const SimAreaState& a : m_state.areas)
            records.append({QString::fromLatin1(a.name), QString::fromLatin1(a.version)});
        std::vector<uchar> reply = buildVersionNumberReply(status, records);
        // The eight-bit-text fault sets the top bit of text bytes from index 9, leaving zero bytes
        // and the final byte alone.
        if (m_settings.faults.eightBitText && !reply.empty()) {
            // Bytes that would turn into F0 to FF stay, so the message keeps its frame.
            for (std::size_t i = 9; i + 1 < reply.size(); ++i) {
                // Only bytes below 0x70 are marked, since 0x70 and above would become 0xF0 to
                // 0xFF.
                if (reply[i] != 0 && reply[i] < 0x70)
                    reply[i] |= 0x80;
            }
        }
        return reply;
    }
    case eCmd_UpdateModeEntry:
        return buildUpdateModeEntryReply(status);
    case eCmd_MetaDataTransmit:
    case eCmd_CompoundMetaDataTransmit:
        return buildMetaDataReply(cmdId, status);
    case eCmd_UpdateAreaSetting:
    case eCmd_SectorEraseAndUpdate:
    case eCmd_SectorErase:
    case eCmd_SectorUpdate:
        return buildSectorReply(cmdId, status, value);
    case eCmd_UpdateDataTransmit:
        return buildUpdateDataReply(status, value);
    case eCmd_ChecksumNotify:
        return buildChecksumNotifyReply(status);
    default:
        return {};
    }
}

void SimDeviceModel::handleMessage(const uchar* data, int length, SimModelOutput* out)
{
    // Cleared first, so lastRefusal describes this message and stays empty after a message that
    // was accepted.
    m_lastError.clear();
    if (!data || length < 2 || data[0] != kSysexStart || data[1] != MANUFACTURER_ID)
        return; // another maker's message: not for this device

    ParsedRequest req;
    QString error;
    // A request that fails to parse is still answered NG when its command can be guessed; it uses
    // up a count of that command. A guessed restart gets no reply.
    if (!parseRequest(data, length, &req, &error)) {
        m_lastError = error;
        const int cmd = guessCommand(data, length);
        if (cmd != eCmd_None && cmd != eCmd_Restart)
            addReply(out, cmd, nextCount(cmd), replyFor(cmd, kStatusNg, 0));
        return;
    }

    const int cmd = req.cmdId;
    // Restart takes no count and no NG rule; it leaves update mode and asks for the bus to drop.
    if (cmd == eCmd_Restart) {
        restart();
        out->busChange = SimModelOutput::BusChange::Restart;
        out->stateChanged = true;
        return;
    }
    const int count = nextCount(cmd);
    const bool forcedNg = isForcedNg(cmd, count);

    switch (cmd) {
    case eCmd_ModelName:
        addReply(out, cmd, count, replyFor(cmd, forcedNg ? kStatusNg : kStatusOk, 0));
        // The reply held back from an update-mode entry goes out right after this model name
        // reply, with the count and status recorded at the entry.
        if (m_entryReplyPending) {
            // the entry is confirmed only once the host has found the device again
            m_entryReplyPending = false;
            addReply(out, eCmd_UpdateModeEntry, m_entryCount, replyFor(eCmd_UpdateModeEntry, m_entryStatus, 0));
        }
        return;
    case eCmd_VersionNumber:
        addReply(out, cmd, count, replyFor(cmd, forcedNg ? kStatusNg : kStatusOk, 0));
        return;
    case eCmd_UpdateModeEntry:
        // An NG entry still restarts into update mode; the host learns of the failure from the reply.
        clearSession();
        m_state.mode = SimDeviceState::Mode::Update;
        m_entryReplyPending = true;
        m_entryStatus = forcedNg ? kStatusNg : kStatusOk;
        m_entryCount = count;
        out->busChange = SimModelOutput::BusChange::UpdateModeEntry;
        out->stateChanged = true;
        return;
    default:
        break;
    }

    // The number echoed in the reply: the block number for data blocks, the sector number for
    // sector requests, 0 otherwise.
    quint16 value = 0;
    if (cmd == eCmd_UpdateDataTransmit)
        value = req.blockNumber;
    else if (cmd == eCmd_UpdateAreaSetting || cmd == eCmd_SectorEraseAndUpdate || cmd == eCmd_SectorErase
             || cmd == eCmd_SectorUpdate)
        value = req.sectorNumber;

    // A forced NG wins over the mode check and changes nothing in the session or the flash.
    if (forcedNg) {
        m_lastError = QStringLiteral("NG on demand");
        addReply(out, cmd, count, replyFor(cmd, kStatusNg, value));
        return;
    }
    if (m_state.mode != SimDeviceState::Mode::Update) {
        m_lastError = QStringLiteral("not in update mode");
        addReply(out, cmd, count, replyFor(cmd, kStatusNg, value));
        return;
    }
    handleUpdateRequest(req, count, out);
}

void SimDeviceModel::handleUpdateRequest(ParsedRequest& req, int count, SimModelOutput* out)
{
    const int cmd = req.cmdId;
    quint8 status = kStatusNg;
    quint16 value = 0;
    int afterMs = 0;
    // The area status of a completed sector follows the data reply, so it is held back here.
    SimModelOutput statusReport;

    switch (cmd) {
    case eCmd_MetaDataTransmit:
        // A single metadata message must carry exactly one area header.
        status = req.areaHeaders.size() == 1 ? handleMetaData(req.areaHeaders.front()) : kStatusNg;
        break;
    case eCmd_CompoundMetaDataTransmit:
        status = handleCompound(req.areaHeaders);
        break;
    case eCmd_UpdateAreaSetting:
        value = req.sectorNumber;
        status = handleAreaSetting(req);
        break;
    case eCmd_UpdateDataTransmit:
        value = req.blockNumber;
        status = handleDataBlock(&req.blockData, req.blockNumber, &statusReport);
        break;
    case eCmd_SectorEraseAndUpdate:
    case eCmd_SectorErase:
    case eCmd_SectorUpdate:
        value = req.sectorNumber;
        status = handleFlash(cmd, req.sectorNumber, &afterMs, out);
        break;
    case eCmd_ChecksumNotify:
        status = handleChecksum(req.areaChecksum);
        break;
    default:
        refuse(QStringLiteral("unexpected request"));
        break;
    }
    // afterMs delays the reply by the flash time for erase and write requests.
    addReply(out, cmd, count, replyFor(cmd, status, value), afterMs);
    for (SimReply& r : statusReport.replies)
        out->replies.push_back(std::move(r));
}

// Checks in order: header format, model name, a known area, a version text the device can send
// back; header is filled in by the parse.
bool SimDeviceModel::checkHeader(const std::vector<uchar>& raw, SimAreaHeader* header)
{
    QString error;
    if (!parseAreaHeader(raw.data(), int(raw.size()), header, &error))
        return refuse(error);
    if (header->modelName != m_settings.modelName)
        return refuse(QStringLiteral("the header is for model \"%1\"").arg(QString::fromLatin1(header->modelName)));
    if (m_state.indexOfArea(header->areaName) < 0)
        return refuse(QStringLiteral("no area \"%1\"").arg(QString::fromLatin1(header->areaName)));
    // A version the device could never report back is not taken on.
    if (!simSendableText(header->version))
        return refuse(QStringLiteral("the version of area \"%1\" is not ASCII").arg(QString::fromLatin1(header->areaName)));
    return true;
}

quint8 SimDeviceModel::handleMetaData(const std::vector<uchar>& raw)
{
    // The selection and the reception are reset before any check, so a refused metadata message
    // leaves no area selected.
    m_currentArea = -1;
    m_reception = Reception();
    SimAreaHeader header;
    if (!checkHeader(raw, &header))
        return kStatusNg;
    // After a compound announcement the header must equal one of the announced headers byte for
    // byte.
    if (!m_announced.empty() && std::find(m_announced.begin(), m_announced.end(), raw) == m_announced.end()) {
        refuse(QStringLiteral("area \"%1\" differs from the compound metadata").arg(QString::fromLatin1(header.areaName)));
        return kStatusNg;
    }
    const int index = m_state.indexOfArea(header.areaName);
    // Replaces the area's earlier session, dropping its written sectors and verification.
    m_sessions[size_t(index)] = AreaSession{std::move(header), {}, false};
    m_hasSession[size_t(index)] = true;
    m_currentArea = index;
    return kStatusOk;
}

quint8 SimDeviceModel::handleCompound(const std::vector<std::vector<uchar>>& headers)
{
    // Cleared first, so a refused compound leaves nothing announced and single metadata is then
    // checked against no list.
    m_announced.clear();
    if (headers.empty()) {
        refuse(QStringLiteral("compound metadata without areas"));
        return kStatusNg;
    }
    std::set<QByteArray> names;
    for (const std::vector<uchar>& raw : headers) {
        SimAreaHeader header;
        if (!checkHeader(raw, &header))
            return kStatusNg;
        // Each area name may appear once in a compound announcement.
        if (!names.insert(header.areaName).second) {
            refuse(QStringLiteral("area \"%1\" announced twice").arg(QString::fromLatin1(header.areaName)));
            return kStatusNg;
        }
    }
    m_announced = headers;
    return kStatusOk;
}

SimDeviceModel::AreaSession* SimDeviceModel::currentSession()
{
    // Null when no area is selected or the selected area has no session.
    if (m_currentArea < 0 || !m_hasSession[size_t(m_currentArea)])
        return nullptr;
    return &m_sessions[size_t(m_currentArea)];
}

quint8 SimDeviceModel::handleAreaSetting(const ParsedRequest& req)
{
    // Reset first, so a refused setting leaves no sector in reception.
    m_reception = Reception();
    AreaSession* session = currentSession();
    if (!session) {
        refuse(QStringLiteral("area setting without metadata"));
        return kStatusNg;
    }
    const int i = session->header.indexOfSector(req.sectorNumber);
    if (i < 0) {
        refuse(QStringLiteral("sector %1 is not in the area's header").arg(req.sectorNumber));
        return kStatusNg;
    }
    const SimSectorEntry& entry = session->header.sectors[size_t(i)];
    // Size and checksum must match the header's entry for this sector, and an empty sector is
    // refused.
    if (entry.size != req.size || entry.checksum != req.checksum || req.size == 0) {
        refuse(QStringLiteral("sector %1 setting differs from the header").arg(req.sectorNumber));
        return kStatusNg;
    }
    qint64 otherSectors = 0;
    // The sector's old bytes are left out of the total because the new data will replace them.
    for (const auto& [number, bytes] : m_state.flash)
        if (number != req.sectorNumber)
            otherSectors += bytes.size();
    if (otherSectors + qint64(req.size) > kSimFlashCapacity) {
        refuse(QStringLiteral("sector %1 of %2 bytes does not fit the flash").arg(req.sectorNumber).arg(req.size));
        return kStatusNg;
    }
    m_reception.active = true;
    m_reception.areaIndex = m_currentArea;
    m_reception.sectorNumber = req.sectorNumber;
    m_reception.size = req.size;
    m_reception.checksum = req.checksum;
    m_reception.data.reserve(qsizetype(req.size)); // the blocks then append without moving it
    return kStatusOk;
}

quint8 SimDeviceModel::handleDataBlock(std::vector<uchar>* blockData, quint16 blockNumber, SimModelOutput* out)
{
    AreaSession* session = currentSession();
    if (!m_reception.active || !session || m_reception.areaIndex != m_currentArea) {
        refuse(QStringLiteral("data block without area setting"));
        return kStatusNg;
    }
    // The same block again is a retry after a lost reply; anything else must be the next one.
    if (blockNumber < 1 || (blockNumber != m_reception.lastBlock + 1 && blockNumber != m_reception.lastBlock)) {
        refuse(QStringLiteral("block %1 out of order after %2").arg(blockNumber).arg(m_reception.lastBlock));
        return kStatusNg;
    }
    const quint64 blockSize = session->header.blockSize;
    // Example: a block size of 256 and block 3 give offset 512; with a sector of 600 bytes the
    // block must hold min(256, 88) = 88 bytes.
    const quint64 offset = quint64(blockNumber - 1) * blockSize;
    if (offset >= m_reception.size) {
        refuse(QStringLiteral("block %1 lies beyond the sector's %2 bytes").arg(blockNumber).arg(m_reception.size));
        return kStatusNg;
    }
    const int expected = int(std::min<quint64>(blockSize, m_reception.size - offset));
    // The request was parsed without knowing the block's length; now it must hold exactly that.
    const int packedLength = int(blockData->size() / 7 * 8);
    if (!fitUnpacked(blockData, expected)) {
        refuse(QStringLiteral("block %1 does not hold %2 bytes: data block of %3 packed bytes does not hold %2 data bytes")
                   .arg(blockNumber).arg(expected).arg(packedLength));
        return kStatusNg;
    }
    // Truncating to the block's offset first lets a repeated block replace its earlier copy rather
    // than follow it.
    m_reception.data.truncate(int(offset));
    m_reception.data.append(reinterpret_cast<const char*>(blockData->data()), int(blockData->size()));
    m_reception.lastBlock = blockNumber;
    // A sector counts as good only once it is complete and its checksum has matched.
    m_reception.good = false;

    // The sector is complete: the model checks its checksum and emits an area status reply, while
    // the block's own reply stays OK.
    if (quint32(m_reception.data.size()) == m_reception.size) {
        const int count = nextCount(eCmd_UpdateAreaStatus);
        quint8 checksum = sumChecksum(m_reception.data);
        const bool corrupt = std::any_of(m_settings.faults.badSum.begin(), m_settings.faults.badSum.end(),
                                         [&](const SimReplyRule& r) { return r.matches(eCmd_UpdateAreaStatus, count); });
        // The badSum fault changes both the reported checksum and the comparison; a computed 0x3C
        // becomes 0x3D, so the status is NG.
        if (corrupt)
            checksum = quint8(checksum + 1); // as if a byte had been damaged on its way
        // An NG rule for the area status also makes the sector bad even when the checksum matches.
        m_reception.good = checksum == m_reception.checksum && !isForcedNg(eCmd_UpdateAreaStatus, count);
        addReply(out, eCmd_UpdateAreaStatus, count,
                 buildUpdateAreaStatusReply(m_reception.good ? kStatusOk : kStatusNg, m_reception.sectorNumber,
                                            m_reception.size, checksum));
    }
    return kStatusOk;
}

quint8 SimDeviceModel::handleFlash(int cmdId, quint16 sectorNumber, int* afterMs, SimModelOutput* out)
{
    AreaSession* session = currentSession();
    if (!session) {
        refuse(QStringLiteral("flash request without metadata"));
        return kStatusNg;
    }
    const int i = session->header.indexOfSector(sectorNumber);
    if (i < 0) {
        refuse(QStringLiteral("sector %1 is not in the area's header").arg(sectorNumber));
        return kStatusNg;
    }
    const SimSectorEntry& entry = session->header.sectors[size_t(i)];
    const bool dataReady = m_reception.active && m_reception.good && m_reception.sectorNumber == sectorNumber
        && m_reception.areaIndex == m_currentArea;
    SimAreaState& area = m_state.areas[size_t(m_currentArea)];

    // An erase needs only a sector from the header, no received data; it removes the sector from
    // the flash and from the session's written set.
    if (cmdId == eCmd_SectorErase) {
        m_state.flash.erase(sectorNumber);
        m_erased.insert(sectorNumber);
        session->written.erase(sectorNumber);
        session->verified = false;
        area.version.clear(); // the old firmware is gone until the new one is complete
        out->stateChanged = true;
        *afterMs = flashTimeMs(entry.eraseTime);
        return kStatusOk;
    }
    // A write needs a complete, good reception of this sector in the current area.
    if (!dataReady) {
        refuse(QStringLiteral("sector %1 has no verified data to write").arg(sectorNumber));
        return kStatusNg;
    }
    // A plain update needs an erase of this sector since it was last written or since
    // clearSession; erase-and-update does not.
    if (cmdId == eCmd_SectorUpdate && !m_erased.count(sectorNumber)) {
        refuse(QStringLiteral("sector %1 written without erase").arg(sectorNumber));
        return kStatusNg;
    }
    m_state.flash[sectorNumber] = m_reception.data;
    m_erased.erase(sectorNumber);
    session->written.insert(sectorNumber);
    session->verified = false;
    area.version.clear();
    out->stateChanged = true;
    *afterMs = flashTimeMs(cmdId == eCmd_SectorUpdate ? entry.writeTime : entry.eraseTime + entry.writeTime);
    return kStatusOk;
}

quint8 SimDeviceModel::handleChecksum(quint8 areaChecksum)
{
    AreaSession* session = currentSession();
    if (!session) {
        refuse(QStringLiteral("checksum without metadata"));
        return kStatusNg;
    }
    quint32 sum = 0;
    bool complete = true;
    // Sectors missing from the flash add nothing to the sum; complete records whether every header
    // sector was written in this session.
    for (const SimSectorEntry& s : session->header.sectors) {
        const auto it = m_state.flash.find(s.sectorNumber);
        if (it != m_state.flash.end())
            for (char c : it->second)
                sum += uchar(c);
        complete = complete && session->written.count(s.sectorNumber);
    }
    const quint8 flashChecksum = quint8(-sum & 0xFF);
    // The host's checksum is compared in the same two's-complement form as sumChecksum.
    if (flashChecksum != areaChecksum) {
        refuse(QStringLiteral("area checksum %1 differs from the flash's %2").arg(areaChecksum).arg(flashChecksum));
        return kStatusNg;
    }
    // A matching checksum is answered OK even with sectors unwritten, but the area is then not
    // marked verified.
    session->verified = complete;
    return kStatusOk;
}

void SimDeviceModel::restart()
{
    // Areas with a verified session whose header sectors were all written take the header's
    // version. Other areas keep their current version, which stays empty when a sector was erased
    // or written.
    for (size_t i = 0; i < m_sessions.size(); ++i) {
        if (!m_hasSession[i])
            continue;
        const AreaSession& s = m_sessions[i];
        const bool allWritten = std::all_of(s.header.sectors.begin(), s.header.sectors.end(),
                                            [&](const SimSectorEntry& e) { return s.written.count(e.sectorNumber); });
        if (s.verified && allWritten)
            m_state.areas[i].version = s.header.version;
    }
    m_state.mode = SimDeviceState::Mode::Normal;
    clearSession();
}

void SimDeviceModel::clearSession()
{
    m_entryReplyPending = false;
    m_announced.clear();
    m_currentArea = -1;
    // The session tables are sized to the area count, one slot per area.
    m_sessions.assign(m_state.areas.size(), AreaSession());
    m_hasSession.assign(m_state.areas.size(), false);
    m_reception = Reception();
    m_erased.clear();
}
