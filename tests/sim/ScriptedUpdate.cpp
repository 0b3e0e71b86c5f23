#include "ScriptedUpdate.h"

#include "messages/CommandIds.h"
#include "messages/ReplyDecoders.h"
#include "messages/SysexCodec.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"

namespace {

class Script {
public:
    Script(SimHost& host, ScriptResult& result) : m_host(host), m_result(result) {}

    bool fail(const QString& why)
    {
        if (m_result.failure.isEmpty())
            m_result.failure = why + (m_host.device().lastRefusal().isEmpty()
                                          ? QString()
                                          : QStringLiteral(" (device: %1)").arg(m_host.device().lastRefusal()));
        return false;
    }

    // The next message must be an OK reply to cmdId.
    bool expectOk(int cmdId, const QString& step)
    {
        const std::vector<uchar> m = m_host.nextMessage();
        if (m.empty())
            return fail(step + QStringLiteral(": no reply"));
        const int status = replyStatus(cmdId, m);
        if (status != 0)
            return fail(step + QStringLiteral(": reply for command %1 with status %2 instead of an OK reply for %3")
                                   .arg(replyCommand(m)).arg(status).arg(cmdId));
        return true;
    }

    bool param(int cmdId, const std::vector<uchar>& payload, const QString& step)
    {
        if (!m_host.params.send(cmdId, payload))
            return fail(step + QStringLiteral(": could not send"));
        return true;
    }

    bool bulk(int cmdId, const std::vector<uchar>& payload, const QString& step)
    {
        if (!m_host.bulk.send(cmdId, payload))
            return fail(step + QStringLiteral(": could not send"));
        return true;
    }

    SimHost& m_host;
    ScriptResult& m_result;
};

std::vector<uchar> packedPayload(uchar type, const QByteArray& bytes)
{
    std::vector<uchar> payload{type};
    appendPacked(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), payload);
    return payload;
}

std::vector<uchar> sectorPayload(const UFSector& s)
{
    std::vector<uchar> p;
    append16(s.sectorNumber(), p);
    return p;
}

} // namespace

bool readVersions(SimHost& host, QList<VersionRecord>* versions)
{
    if (!host.params.send(eCmd_VersionNumber))
        return false;
    const std::vector<uchar> m = host.nextMessage();
    quint8 status = 0xFF;
    bool wellFormed = false;
    return replyCommand(m) == eCmd_VersionNumber
        && decodeReply(eCmd_VersionNumber, m.data(), int(m.size()), &status, versions, &wellFormed) && wellFormed
        && status == 0;
}

ScriptResult runScriptedUpdate(SimHost& host, const UpdateFile& file, const ScriptOptions& options)
{
    ScriptResult result;
    Script s(host, result);
    const auto run = [&]() -> bool {
        if (!host.connect())
            return s.fail(QStringLiteral("no port"));
        if (!readVersions(host, &result.versionsBefore))
            return s.fail(QStringLiteral("versions before the update"));

        quint64 session = host.device().busSession();
        if (!s.param(eCmd_UpdateModeEntry, {}, QStringLiteral("update-mode entry")))
            return false;
        if (!host.reconnect(session))
            return s.fail(QStringLiteral("the device did not come back in update mode"));
        if (!s.param(eCmd_ModelName, {}, QStringLiteral("model name")) || !s.expectOk(eCmd_ModelName, QStringLiteral("model name"))
            || !s.expectOk(eCmd_UpdateModeEntry, QStringLiteral("update-mode entry reply")))
            return false;
        QList<VersionRecord> unused;
        if (!readVersions(host, &unused))
            return s.fail(QStringLiteral("versions in update mode"));

        if (file.areaCount() > 1) {
            std::vector<uchar> payload{0x03};
            for (int a = 0; a < file.areaCount(); ++a) {
                const QByteArray& raw = file.area(a)->rawHeader();
                appendPacked(reinterpret_cast<const uchar*>(raw.constData()), raw.size(), payload);
            }
            if (!s.bulk(eCmd_CompoundMetaDataTransmit, payload, QStringLiteral("compound metadata"))
                || !s.expectOk(eCmd_CompoundMetaDataTransmit, QStringLiteral("compound metadata")))
                return false;
        }

        int written = 0;
        for (int a = 0; a < file.areaCount(); ++a) {
            const UFAreaData& area = *file.area(a);
            const QString where = QStringLiteral("area %1").arg(area.areaName());
            if (!s.bulk(eCmd_MetaDataTransmit, packedPayload(0x01, area.rawHeader()), where)
                || !s.expectOk(eCmd_MetaDataTransmit, where + QStringLiteral(" metadata")))
                return false;
            quint32 sum = 0;
            for (int i = 0; i < area.sectorListSize(); ++i) {
                const UFSector& sector = *area.sector(i);
                const QString at = where + QStringLiteral(" sector %1").arg(sector.sectorNumber());
                std::vector<uchar> setting;
                append16(sector.sectorNumber(), setting);
                append32(quint32(sector.size()), setting);
                append8(sector.checksum(), setting);
                if (!s.param(eCmd_UpdateAreaSetting, setting, at) || !s.expectOk(eCmd_UpdateAreaSetting, at + QStringLiteral(" setting")))
                    return false;
                for (int b = 0; b < sector.blockCount(); ++b) {
                    const QByteArray block = sector.data().mid(qsizetype(b) * area.blockSize(), area.blockSize());
                    std::vector<uchar> payload{0x05};
                    append16(quint32(b + 1), payload);
                    appendPacked(reinterpret_cast<const uchar*>(block.constData()), block.size(), payload);
                    const QString blockAt = at + QStringLiteral(" block %1").arg(b);
                    if (!s.bulk(eCmd_UpdateDataTransmit, payload, blockAt) || !s.expectOk(eCmd_UpdateDataTransmit, blockAt))
                        return false;
                }
                if (!s.expectOk(eCmd_UpdateAreaStatus, at + QStringLiteral(" area status")))
                    return false;
                if (area.areaName().compare(QLatin1String("dice"), Qt::CaseInsensitive) == 0) {
                    if (!s.param(eCmd_SectorErase, sectorPayload(sector), at) || !s.expectOk(eCmd_SectorErase, at + QStringLiteral(" erase"))
                        || !s.param(eCmd_SectorUpdate, sectorPayload(sector), at) || !s.expectOk(eCmd_SectorUpdate, at + QStringLiteral(" write")))
                        return false;
                } else if (!s.param(eCmd_SectorEraseAndUpdate, sectorPayload(sector), at)
                           || !s.expectOk(eCmd_SectorEraseAndUpdate, at + QStringLiteral(" erase and write"))) {
                    return false;
                }
                for (char c : sector.data())
                    sum += uchar(c);
                if (++written == options.sectorsBeforeStop)
                    return true;
            }
            std::vector<uchar> checksum{0x00};
            append8(quint8(-sum & 0xFF), checksum);
            if (!s.param(eCmd_ChecksumNotify, checksum, where) || !s.expectOk(eCmd_ChecksumNotify, where + QStringLiteral(" checksum")))
                return false;
        }
        return true;
    };
    if (!run())
        return result;
    if (options.restart) {
        const quint64 session = host.device().busSession();
        if (!s.param(eCmd_Restart, {}, QStringLiteral("restart")))
            return result;
        if (!host.reconnect(session)) {
            s.fail(QStringLiteral("the device did not come back after the restart"));
            return result;
        }
        if (!readVersions(host, &result.versionsAfter)) {
            s.fail(QStringLiteral("versions after the restart"));
            return result;
        }
    }
    result.ok = true;
    return result;
}
