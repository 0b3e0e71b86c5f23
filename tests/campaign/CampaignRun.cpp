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

#ifdef KX40T_CAMPAIGN_USB
#include "drivers/usbemu/EmulatedBus.h"
#endif

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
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

// The devices for one run and the bus faults of each (empty: the sim driver, one device).
struct Bench {
    std::vector<std::shared_ptr<SimDevice>> devices;
#ifdef KX40T_CAMPAIGN_USB
    std::vector<kxusbemu::BusFaults> faults;
#else
    std::vector<int> faults;
#endif
    bool usb = false;
};

RunOutcome runOnce(const Bench& bench, const QString& imagePath, qint64 boundMs)
{
    RunOutcome outcome;
    outcome.boundMs = boundMs;
    QString error;
#ifdef KX40T_CAMPAIGN_USB
    std::unique_ptr<kxusbemu::EmulatedBus> bus;
    if (bench.usb) {
        bus = std::make_unique<kxusbemu::EmulatedBus>(kxusbemu::BusOptions(), bench.devices, bench.faults);
        if (!bus->start(&error))
            qFatal("cannot start the emulated USB bus: %s", qPrintable(error));
        if (!installDriver(DriverChoice::Usb, &error))
            qFatal("cannot install the USB driver: %s", qPrintable(error));
    }
#endif
    if (!bench.usb) {
        setCurrentSimDevice(bench.devices.front());
        if (!installDriver(DriverChoice::Sim, &error))
            qFatal("cannot install the virtual device: %s", qPrintable(error));
    }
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
#ifdef KX40T_CAMPAIGN_USB
        // No device comes or goes while the driver shuts down: umockdev aborts when it
        // announces one to a listener that is closing.
        if (bus)
            bus->stopWatching();
#endif
    }
    uninstallDriver();
    setCurrentSimDevice(nullptr);
#ifdef KX40T_CAMPAIGN_USB
    bus.reset(); // after the driver: its calls on the bus's nodes must all have returned
#endif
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

// A device the run never wrote to and left in normal mode.
bool untouched(const SimDeviceState& state)
{
    return state.flash.empty() && state.mode == SimDeviceState::Mode::Normal;
}

// A plain run on this device alone; again with longer time-outs when the short ones were missed.
RunOutcome recover(std::shared_ptr<SimDevice>* device, const SimSettings& clean, const QString& imagePath,
                   const FaultSchedule& schedule, double timeScale, bool usb, bool* slow)
{
    Bench bench;
    bench.usb = usb;
    bench.devices = {*device};
    bench.faults.resize(1);
    RunOutcome run = runOnce(bench, imagePath, boundFor(schedule.image, timeScale));
    if (!isSuccess(run)) {
        // At a very short time scale a busy machine can make a reply miss its time-out; such a
        // miss says nothing about the device. Once more, as the same device, with time to spare.
        const SimDeviceState after = (*device)->state();
        device->reset();
        *device = std::make_shared<SimDevice>(clean, after);
        bench.devices = {*device};
        CommandManager::setTimeScaleForTesting(kSlowTimeScale);
        run = runOnce(bench, imagePath, boundFor(schedule.image, kSlowTimeScale));
        CommandManager::setTimeScaleForTesting(timeScale);
        *slow = true;
    }
    return run;
}

} // namespace

bool campaignHasUsb()
{
#ifdef KX40T_CAMPAIGN_USB
    return true;
#else
    return false;
#endif
}

CampaignVerdict runSchedule(const FaultSchedule& schedule, const QString& imagePath, double timeScale, bool usb)
{
    CampaignVerdict verdict;
    QString error;
    const QByteArray bytes = writeUpdateImage(schedule.image, &error);
    QFile file(imagePath);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the image %s: %s", qPrintable(imagePath), qPrintable(error));
    file.close();
    const qint64 bound = boundFor(schedule.image, timeScale);

    QString deviceSettings = schedule.settings;
    Bench bench;
    bench.usb = usb;
    bench.faults.resize(std::size_t(schedule.devices));
#ifdef KX40T_CAMPAIGN_USB
    if (usb && !kxusbemu::BusFaultPlan::take(&deviceSettings, &bench.faults.front(), &error))
        qFatal("seed %llu: bad bus faults: %s", static_cast<unsigned long long>(schedule.seed), qPrintable(error));
#endif
    std::shared_ptr<SimDevice> device = SimDevice::create(deviceSettings, QString(), QString(), &error);
    if (!device)
        qFatal("seed %llu: bad settings: %s", static_cast<unsigned long long>(schedule.seed), qPrintable(error));
    bench.devices.push_back(device);
    for (int i = 1; i < schedule.devices; ++i) {
        std::shared_ptr<SimDevice> other = SimDevice::create(schedule.cleanSettings, QString(), QString(), &error);
        if (!other)
            qFatal("bad clean settings: %s", qPrintable(error));
        bench.devices.push_back(other);
    }
    verdict.faulted = runOnce(bench, imagePath, bound);
    QString why;
    std::vector<SimDeviceState> left;
    for (const auto& d : bench.devices)
        left.push_back(d->state());
    bench.devices.clear();
    device.reset();
    if (!verdict.faulted.ended) {
        verdict.hang = true;
        verdict.why = QStringLiteral("no end within %1 ms").arg(bound);
    } else if (isSuccess(verdict.faulted)) {
        // The device updated holds the image; any other is left as it was.
        int holding = 0;
        for (std::size_t i = 0; i < left.size() && verdict.why.isEmpty(); ++i) {
            QString problem;
            if (deviceHoldsImage(left[i], schedule.image, &problem))
                ++holding;
            else if (!untouched(left[i]) || left.size() == 1)
                verdict.why = QStringLiteral("success reported, but %1%2")
                                  .arg(left.size() > 1 ? QStringLiteral("device %1: ").arg(i + 1) : QString(), problem);
        }
        if (verdict.why.isEmpty() && holding == 0)
            verdict.why = QStringLiteral("success reported, but no device holds the image");
        verdict.falseSuccess = !verdict.why.isEmpty();
    } else if (verdict.faulted.exitCode == ExitCode::NotConfirmed) {
        // "The firmware was written" must be true: only the device's return is missing.
        if (verdict.faulted.message != QString::fromLatin1(notBackText).section(QLatin1Char('\n'), 0, 0)) {
            verdict.undocumentedFailure = true;
            verdict.why = QStringLiteral("ended with \"%1\" (%2)").arg(verdict.faulted.message, verdict.faulted.detail);
        } else if (std::none_of(left.begin(), left.end(), [&](const SimDeviceState& state) {
                       return deviceHoldsImage(state, schedule.image, &why);
                   })) {
            verdict.falseSuccess = true;
            verdict.why = QStringLiteral("reported written but not back, but %1").arg(why);
        }
    } else if (verdict.faulted.message != QString::fromLatin1(messageTable[4]).section(QLatin1Char('\n'), 0, 0)) {
        verdict.undocumentedFailure = true;
        verdict.why = QStringLiteral("ended with \"%1\" (%2)").arg(verdict.faulted.message, verdict.faulted.detail);
    }

    // The same devices, their cables put back and their faults gone: a plain run on each that
    // the faulty run touched (always the faulty one) must finish the job.
    SimSettings clean;
    if (!parseSimSettings(schedule.cleanSettings, &clean, &error))
        qFatal("bad clean settings: %s", qPrintable(error));
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (i > 0 && (untouched(left[i]) || deviceHoldsImage(left[i], schedule.image, &why)))
            continue;
        auto replugged = std::make_shared<SimDevice>(clean, left[i]);
        bool slow = false;
        verdict.recovery = recover(&replugged, clean, imagePath, schedule, timeScale, usb, &slow);
        verdict.recoveryAtSlowScale = verdict.recoveryAtSlowScale || slow;
        if (!isSuccess(verdict.recovery) || !deviceHoldsImage(replugged->state(), schedule.image, &why)) {
            verdict.failedRecovery = true;
            if (!verdict.why.isEmpty())
                verdict.why += QStringLiteral("; ");
            verdict.why += !verdict.recovery.ended
                               ? QStringLiteral("recovery: no end within %1 ms").arg(bound)
                               : !isSuccess(verdict.recovery)
                                     ? QStringLiteral("recovery: \"%1\" (%2)").arg(verdict.recovery.message, verdict.recovery.detail)
                                     : QStringLiteral("recovery: %1").arg(why);
            break;
        }
    }
    return verdict;
}
