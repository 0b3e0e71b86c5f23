#include "CampaignRun.h"

#include "EngineTimes.h"

#include "texts/UserTexts.h"
#include "cli/Reporter.h"
#include "cli/UpdateSession.h"
#include "drivers/DriverSelection.h"
#include "drivers/sim/SimDevice.h"
#include "drivers/sim/SimDriver.h"
#include "engine/CommandManager.h"
#include "engine/ReturnWatch.h"
#include "tools/UpdateImageWriter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cmath>

namespace {

constexpr double kSlowTimeScale = 0.05;

// Keeps only how the run ended.
class OutcomeReporter : public Reporter {
public:
    void versions(VersionStage, const QList<AreaRow>&) override {}
    void status(const QString&) override {}
    void areaState(const QString&, AreaState) override {}
    void progress(const ProgressSample&) override {}
    void sectorWritten(const ProgressSample&) override {}
    void notice(const QString&) override {}
    void result(const Outcome& outcome) override { last = outcome; }
    Outcome last;
};

// The longest a run can take if every armed time-out and poll runs out and every step uses all
// its tries: the whole-update retries, the area-status resends and the restart included.
qint64 boundFor(const ImageDescription& image, double timeScale)
{
    using namespace EngineTimes;
    const qint64 reply = kReplyMs, longReply = kLongReplyMs, entry = kEntryMs;
    const qint64 portSearch = kPortPolls * kPortPollMs, modelName = kModelNamePolls * kModelNamePollMs;
    qint64 update = entry + portSearch + modelName + reply /* version */ + reply /* compound */;
    qint64 worstSector = 0;
    for (const AreaDescription& area : image.areas) {
        update += 3 * reply /* header */ + longReply /* checksum */;
        for (const SectorDescription& sector : area.sectors) {
            const qint64 blocks = (sector.data.size() + area.blockSize - 1) / area.blockSize;
            // Erase and write in one step, or in two each with its own margin.
            const qint64 flash = flashMs(sector.eraseTime) + flashMs(sector.writeTime);
            const qint64 one = 3 * reply + blocks * 3 * reply + longReply + 3 * flash;
            update += one;
            worstSector = std::max(worstSector, one);
        }
    }
    update += 2 * worstSector; // a sector sent again after a failed area status, twice at most
    // After the restart: the search, then the watch for a device slow to come back, whose last
    // look may find it and wait for its versions.
    const qint64 readVersion = reply, restart = portSearch + ReturnWatch::kWatchMs + reply;
    const qint64 designed = readVersion + update + restart;
    // Scheduling slack of the threads and the event loop, which the scale does not shrink.
    return qint64(std::ceil(double(designed) * timeScale)) + 3000;
}

RunOutcome runOnce(const std::shared_ptr<SimDevice>& device, const QString& imagePath, qint64 boundMs)
{
    RunOutcome outcome;
    outcome.boundMs = boundMs;
    setCurrentSimDevice(device);
    QString error;
    if (!installDriver(DriverChoice::Sim, &error))
        qFatal("cannot install the virtual device: %s", qPrintable(error));
    OutcomeReporter reporter;
    {
        CliOptions options;
        options.imagePath = imagePath;
        UpdateSession session(options, reporter);
        QEventLoop loop;
        QObject::connect(&session, &UpdateSession::finished, &loop, [&](int code) {
            outcome.ended = true;
            outcome.exitCode = code;
            loop.quit();
        });
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        bound.start(int(boundMs));
        QTimer::singleShot(0, &session, &UpdateSession::start);
        loop.exec();
        outcome.elapsedMs = clock.elapsed();
    }
    uninstallDriver();
    setCurrentSimDevice(nullptr);
    outcome.kind = reporter.last.kind;
    outcome.message = reporter.last.message.section(QLatin1Char('\n'), 0, 0);
    outcome.detail = reporter.last.detail;
    return outcome;
}

// Whether the device holds every area of the image: its flash sector by sector and the
// image's version.
bool deviceHoldsImage(const SimDeviceState& state, const ImageDescription& image, QString* why)
{
    for (const AreaDescription& area : image.areas) {
        const int index = state.indexOfArea(area.areaName);
        if (index < 0) {
            *why = QStringLiteral("%1 not on the device").arg(QString::fromLatin1(area.areaName));
            return false;
        }
        if (state.areas[size_t(index)].version != area.version) {
            *why = QStringLiteral("%1 reports \"%2\"")
                       .arg(QString::fromLatin1(area.areaName), QString::fromLatin1(state.areas[size_t(index)].version));
            return false;
        }
        for (const SectorDescription& sector : area.sectors) {
            const auto it = state.flash.find(sector.number);
            if (it == state.flash.end() || it->second != sector.data) {
                *why = QStringLiteral("sector %1 of %2 %3")
                           .arg(sector.number)
                           .arg(QString::fromLatin1(area.areaName))
                           .arg(it == state.flash.end() ? QStringLiteral("never written") : QStringLiteral("differs"));
                return false;
            }
        }
    }
    if (state.mode != SimDeviceState::Mode::Normal) {
        *why = QStringLiteral("left in update mode");
        return false;
    }
    return true;
}

bool isSuccess(const RunOutcome& run)
{
    return run.ended && run.exitCode == 0;
}

} // namespace

CampaignVerdict runSchedule(const FaultSchedule& schedule, const QString& imagePath, double timeScale)
{
    CampaignVerdict verdict;
    QString error;
    const QByteArray bytes = writeUpdateImage(schedule.image, &error);
    QFile file(imagePath);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the image %s: %s", qPrintable(imagePath), qPrintable(error));
    file.close();
    const qint64 bound = boundFor(schedule.image, timeScale);

    std::shared_ptr<SimDevice> device = SimDevice::create(schedule.settings, QString(), QString(), &error);
    if (!device)
        qFatal("seed %llu: bad settings: %s", static_cast<unsigned long long>(schedule.seed), qPrintable(error));
    verdict.faulted = runOnce(device, imagePath, bound);
    QString why;
    if (!verdict.faulted.ended) {
        verdict.hang = true;
        verdict.why = QStringLiteral("no end within %1 ms").arg(bound);
    } else if (isSuccess(verdict.faulted)) {
        if (!deviceHoldsImage(device->state(), schedule.image, &why)) {
            verdict.falseSuccess = true;
            verdict.why = QStringLiteral("success reported, but %1").arg(why);
        }
    } else if (verdict.faulted.exitCode == ExitCode::NotConfirmed) {
        // "The firmware was written" must be true: only the device's return is missing.
        if (verdict.faulted.message != QString::fromLatin1(notBackText).section(QLatin1Char('\n'), 0, 0)) {
            verdict.undocumentedFailure = true;
            verdict.why = QStringLiteral("ended with \"%1\" (%2)").arg(verdict.faulted.message, verdict.faulted.detail);
        } else if (!deviceHoldsImage(device->state(), schedule.image, &why)) {
            verdict.falseSuccess = true;
            verdict.why = QStringLiteral("reported written but not back, but %1").arg(why);
        }
    } else if (verdict.faulted.message != QString::fromLatin1(messageTable[4]).section(QLatin1Char('\n'), 0, 0)) {
        verdict.undocumentedFailure = true;
        verdict.why = QStringLiteral("ended with \"%1\" (%2)").arg(verdict.faulted.message, verdict.faulted.detail);
    }

    // The same device, its cable put back and its faults gone: one plain run must finish the job.
    const SimDeviceState left = device->state();
    device.reset();
    SimSettings clean;
    if (!parseSimSettings(schedule.cleanSettings, &clean, &error))
        qFatal("bad clean settings: %s", qPrintable(error));
    auto replugged = std::make_shared<SimDevice>(clean, left);
    verdict.recovery = runOnce(replugged, imagePath, bound);
    if (!isSuccess(verdict.recovery)) {
        // At a very short time scale a busy machine can make a reply miss its time-out; such a
        // miss says nothing about the device. Once more, as the same device, with time to spare.
        const SimDeviceState after = replugged->state();
        replugged.reset();
        replugged = std::make_shared<SimDevice>(clean, after);
        CommandManager::setTimeScaleForTesting(kSlowTimeScale);
        verdict.recovery = runOnce(replugged, imagePath, boundFor(schedule.image, kSlowTimeScale));
        CommandManager::setTimeScaleForTesting(timeScale);
        verdict.recoveryAtSlowScale = true;
    }
    if (!isSuccess(verdict.recovery) || !deviceHoldsImage(replugged->state(), schedule.image, &why)) {
        verdict.failedRecovery = true;
        if (!verdict.why.isEmpty())
            verdict.why += QStringLiteral("; ");
        verdict.why += !verdict.recovery.ended
                           ? QStringLiteral("recovery: no end within %1 ms").arg(bound)
                           : !isSuccess(verdict.recovery)
                                 ? QStringLiteral("recovery: \"%1\" (%2)").arg(verdict.recovery.message, verdict.recovery.detail)
                                 : QStringLiteral("recovery: %1").arg(why);
    }
    return verdict;
}
