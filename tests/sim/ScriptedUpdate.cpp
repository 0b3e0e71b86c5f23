/*
 * Drives a simulated device through a whole firmware update as a host would, over SimHost's params
 * and bulk channels, and reports the outcome in a ScriptResult. runScriptedUpdate reads the
 * versions, enters update mode (the device drops and comes back), sends metadata, then for each
 * area sends every sector as a setting plus its blocks, waits for the area status, erases and
 * writes, and closes the area with a checksum; it can then restart and read the versions again.
 * Script carries the state shared across the run: the first failure, the retry counters and
 * whether any block has gone out yet. ScriptOptions can stop after a number of sectors or change
 * the first block's length to provoke device errors.
 */
#include "ScriptedUpdate.h"

#include "messages/CommandIds.h"
#include "messages/ReplyDecoders.h"
#include "messages/SysexCodec.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"
#include "updatefile/UpdateFile.h"

#include <chrono>
#include <functional>

namespace {

// Extra attempts allowed for settings, blocks, erases and writes: with 2, a request goes out at
// most three times.
constexpr int kRetries = 2;

class Script {
public:
    Script(SimHost& host, ScriptResult& result, const ScriptOptions& options)
        : m_host(host), m_result(result), m_options(options)
    {
    }

    // Keeps only the first failure, so messages from callers unwinding after it cannot replace it;
    // the device's last refusal is added when there is one, and false is returned so that callers
    // can write return fail(...).
    bool fail(const QString& why)
    {
        if (m_result.failure.isEmpty()) {
            const QString refusal = m_host.device().lastRefusal();
            m_result.failure = refusal.isEmpty() ? why : QStringLiteral("%1 (device: %2)").arg(why, refusal);
        }
        return false;
    }

    // Status of the next reply to cmdId, or -1 when none came in time; other replies are dropped.
    int awaitReply(int cmdId)
    {
        using namespace std::chrono;
        // One deadline covers the whole wait, so unrelated replies that get dropped do not extend
        // it.
        const auto deadline = steady_clock::now() + milliseconds(m_options.replyTimeoutMs);
        for (;;) {
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            // A time already past is clamped to 0 for one last poll; an empty message means the
            // wait timed out.
            const std::vector<uchar> m = m_host.nextMessage(int(std::max<qint64>(left, 0)));
            if (m.empty())
                return -1;
            if (replyCommand(m) == cmdId)
                return replyStatus(cmdId, m);
        }
    }

    // Resends the whole request after a bad status or no reply, up to retries extra times, and
    // counts each resend in result.retries; a failed send is not retried.
    bool exchange(const std::function<bool()>& send, int cmdId, const QString& step, int retries)
    {
        for (int attempt = 0;; ++attempt) {
            if (!send())
                return fail(step + QStringLiteral(": could not send"));
            const int status = awaitReply(cmdId);
            if (status == 0)
                return true;
            if (attempt == retries)
                return fail(status < 0 ? step + QStringLiteral(": no reply")
                                       : step + QStringLiteral(": status %1").arg(status));
            ++m_result.retries;
        }
    }

    // By default a single bad status fails the step.
    bool param(int cmdId, const std::vector<uchar>& payload, const QString& step, int retries = 0)
    {
        return exchange([&] { return m_host.params.send(cmdId, payload); }, cmdId, step, retries);
    }

    bool bulk(int cmdId, const std::vector<uchar>& payload, const QString& step, int retries = 0)
    {
        return exchange([&] { return m_host.bulk.send(cmdId, payload); }, cmdId, step, retries);
    }

    // The setting carries the sector number in 16 bits, the sector size in 32 bits and the sector
    // checksum in 8 bits.
    bool sendSector(const UFAreaData& area, const UFSector& sector, const QString& at)
    {
        std::vector<uchar> setting;
        append16(sector.sectorNumber(), setting);
        append32(quint32(sector.size()), setting);
        append8(sector.checksum(), setting);
        if (!param(eCmd_UpdateAreaSetting, setting, at + QStringLiteral(" setting"), kRetries))
            return false;
        for (int b = 0; b < sector.blockCount(); ++b) {
            QByteArray block = sector.data().mid(qsizetype(b) * area.blockSize(), area.blockSize());
            // Only the very first block of the whole run is altered: a positive value appends that
            // many 0xFF bytes, a negative one chops that many, and 0 chops nothing.
            if (!m_sentBlock && m_options.firstBlockLengthChange > 0)
                block.append(m_options.firstBlockLengthChange, '\xFF');
            else if (!m_sentBlock)
                block.chop(-m_options.firstBlockLengthChange);
            std::vector<uchar> payload{0x05};
            // Block numbers on the wire start at 1.
            append16(quint32(b + 1), payload);
            appendPacked(reinterpret_cast<const uchar*>(block.constData()), block.size(), payload);
            if (!bulk(eCmd_UpdateDataTransmit, payload, at + QStringLiteral(" block %1").arg(b), kRetries))
                return false;
            // Set only once a block is accepted, so a first block that fails all its sends is
            // still altered on a later resend of its sector.
            m_sentBlock = true;
        }
        return true;
    }

    SimHost& m_host;
    ScriptResult& m_result;
    const ScriptOptions& m_options;
    // Shared by every sector of the run, so at most two bad area statuses are tolerated in total,
    // not two per sector.
    int m_statusRetries = 2;
    bool m_sentBlock = false;
};

std::vector<uchar> sectorPayload(const UFSector& s)
{
    std::vector<uchar> p;
    append16(s.sectorNumber(), p);
    return p;
}

} // namespace

// Reads one message; it counts only if it is a version reply, well formed, and has status 0.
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
    Script s(host, result, options);
    const auto update = [&]() -> bool {
        if (!host.connect())
            return s.fail(QStringLiteral("no port"));
        if (!readVersions(host, &result.versionsBefore))
            return s.fail(QStringLiteral("versions before the update"));

        // The bus session from before the entry request is handed to reconnect along with the
        // request.
        const quint64 session = host.device().busSession();
        if (!host.params.send(eCmd_UpdateModeEntry))
            return s.fail(QStringLiteral("update-mode entry: could not send"));
        if (!host.reconnect(session))
            return s.fail(QStringLiteral("the device did not come back in update mode"));
        if (!s.param(eCmd_ModelName, {}, QStringLiteral("model name")))
            return false;
        // The reply to the update-mode entry is expected only after the model-name exchange.
        if (s.awaitReply(eCmd_UpdateModeEntry) != 0)
            return s.fail(QStringLiteral("no OK update-mode entry reply after the model name"));
        QList<VersionRecord> unused;
        if (!readVersions(host, &unused))
            return s.fail(QStringLiteral("versions in update mode"));

        // Compound metadata, the raw headers of all areas in order, is sent only for files with
        // more than one area.
        if (file.areaCount() > 1) {
            std::vector<uchar> payload{0x03};
            for (int a = 0; a < file.areaCount(); ++a) {
                const QByteArray& raw = file.area(a)->rawHeader();
                appendPacked(reinterpret_cast<const uchar*>(raw.constData()), raw.size(), payload);
            }
            if (!s.bulk(eCmd_CompoundMetaDataTransmit, payload, QStringLiteral("compound metadata")))
                return false;
        }

        int written = 0;
        for (int a = 0; a < file.areaCount(); ++a) {
            const UFAreaData& area = *file.area(a);
            const QString where = QStringLiteral("area %1").arg(area.areaName());
            std::vector<uchar> meta{0x01};
            appendPacked(reinterpret_cast<const uchar*>(area.rawHeader().constData()), area.rawHeader().size(), meta);
            if (!s.bulk(eCmd_MetaDataTransmit, meta, where + QStringLiteral(" metadata")))
                return false;
            // The checksum sent is the low byte of the negated byte sum: a sum of 0x1234 gives
            // 0xCC, and 0x34 + 0xCC is 0x100, zero in the low byte.
            quint32 sum = 0;
            for (int i = 0; i < area.sectorListSize(); ++i) {
                const UFSector& sector = *area.sector(i);
                const QString at = where + QStringLiteral(" sector %1").arg(sector.sectorNumber());
                // A bad area status resends the whole sector, its setting and every block, while
                // the shared status retries last.
                for (;;) {
                    if (!s.sendSector(area, sector, at))
                        return false;
                    const int status = s.awaitReply(eCmd_UpdateAreaStatus);
                    if (status == 0)
                        break;
                    if (s.m_statusRetries == 0)
                        return s.fail(at + QStringLiteral(" area status: %1").arg(status));
                    --s.m_statusRetries;
                    ++result.sectorRetries;
                }
                // Areas named "dice" in any case get a separate erase and write; the others use
                // the combined request.
                if (area.areaName().compare(QLatin1String("dice"), Qt::CaseInsensitive) == 0) {
                    if (!s.param(eCmd_SectorErase, sectorPayload(sector), at + QStringLiteral(" erase"), kRetries)
                        || !s.param(eCmd_SectorUpdate, sectorPayload(sector), at + QStringLiteral(" write"), kRetries))
                        return false;
                } else if (!s.param(eCmd_SectorEraseAndUpdate, sectorPayload(sector), at + QStringLiteral(" erase and write"), kRetries)) {
                    return false;
                }
                for (char c : sector.data())
                    sum += uchar(c);
                // Stopping early skips the rest, checksums included, yet counts as success, so the
                // restart and result.ok still follow; a value of 0 or less never matches because
                // written is at least 1.
                if (++written == options.sectorsBeforeStop)
                    return true;
            }
            std::vector<uchar> checksum{0x00};
            append8(quint8(-sum & 0xFF), checksum);
            if (!s.param(eCmd_ChecksumNotify, checksum, where + QStringLiteral(" checksum")))
                return false;
        }
        return true;
    };
    if (!update())
        return result;
    // The restart repeats the drop-and-return of update-mode entry, then reads the versions the
    // device now reports.
    if (options.restart) {
        const quint64 session = host.device().busSession();
        if (!host.params.send(eCmd_Restart)) {
            s.fail(QStringLiteral("restart: could not send"));
            return result;
        }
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
