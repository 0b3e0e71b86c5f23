// The parts of a run that concern the computer rather than the device: the power check and
// the sleep inhibitor around the write, and the record and log the run leaves behind.

#include "cli/UpdateSession.h"

#include "cli/CliTexts.h"
#include "drivers/DriverSelection.h"
#include "engine/CommandManager.h"
#include "records/TraceLog.h"
#include "system/PowerState.h"
#include "updatefile/UFAreaData.h"

namespace {

QList<ImageArea> asAreas(const QList<VersionRecord>& versions)
{
    QList<ImageArea> list;
    for (const VersionRecord& v : versions)
        list.append({v.areaName, v.version.trimmed()});
    return list;
}

// The history's word for how a run ended; empty for runs that leave no record.
QString historyResult(const QString& kind)
{
    if (kind == QLatin1String("updated") || kind == QLatin1String("current") || kind == QLatin1String("failed"))
        return kind;
    // Written but never seen again: not known to be updated, so kept as a failure with its message.
    if (kind == QLatin1String("not-confirmed"))
        return QStringLiteral("failed");
    // Refused before writing: the device was reached and left as it was; support still wants to see why.
    if (kind == QLatin1String("low-battery"))
        return QStringLiteral("failed");
    if (kind == QLatin1String("stopped") || kind == QLatin1String("interrupted"))
        return QStringLiteral("stopped");
    return QString();
}

} // namespace

void UpdateSession::beginRecord()
{
    // A check writes nothing, so it is not an update to remember.
    if (options.check)
        return;
    recording = true;
    recorder.begin();
    captureTrace(&recorder.trace());
}

void UpdateSession::recordDevice()
{
    if (!recording)
        return;
    QList<FoundDevice> devices;
    FoundDevice used;
    if (listDevices(&devices, nullptr)) {
        const auto chosen = std::find_if(devices.cbegin(), devices.cend(), [this](const FoundDevice& d) {
            return !options.device.isEmpty() && (d.location == options.device || d.serial == options.device);
        });
        if (chosen != devices.cend())
            used = *chosen;
        else if (!devices.isEmpty())
            used = devices.constFirst();
    }
    const QList<const UFAreaData*> image = engine->areas();
    QList<ImageArea> imageAreas;
    QStringList toWrite;
    for (const UFAreaData* area : image) {
        imageAreas.append({area->areaName(), area->version().trimmed()});
        if (area->selected())
            toWrite.append(area->areaName());
    }
    recorder.setDevice(used.location, used.serial, image.isEmpty() ? QString() : image.constFirst()->modelName());
    recorder.setImage(imageAreas);
    recorder.setVersionsBefore(asAreas(engine->deviceVersions()), toWrite);
}

void UpdateSession::recordVersionsAfter()
{
    if (recording)
        recorder.setVersionsAfter(asAreas(engine->deviceVersions()));
}

bool UpdateSession::powerAllowsUpdate()
{
    const PowerState power = readPowerState();
    switch (judgePower(power)) {
    case PowerVerdict::Go:
        return true;
    case PowerVerdict::Warn:
        reporter.notice(userText(onBatteryText, "on-battery").arg(shownPercent(power.percentage)));
        return true;
    case PowerVerdict::Refuse:
        break;
    }
    const UserText text = userText(lowBatteryText, "low-battery").arg(shownPercent(power.percentage));
    if (options.ignorePower) {
        reporter.notice(UserText(commandLineContext, lowBatteryIgnoredText, "low-battery-ignored").arg(text));
        return true;
    }
    finish(makeOutcome(ExitCode::PowerTooLow, QStringLiteral("low-battery"), text, UserText()));
    return false;
}

void UpdateSession::holdOffSleep()
{
    QString problem;
    const bool held = sleepInhibitor.acquire(&problem);
    // On standard error whatever the output format, and into the run's trace.
    if (!held)
        qWarning("%s", qPrintable(QString::fromLatin1(sleepNotHeldText).arg(problem)));
    if (recording)
        recorder.setSleepHeld(held);
}

QString UpdateSession::endRecord(const Outcome& outcome)
{
    // The update is over, whichever way: sleep is allowed again.
    sleepInhibitor.release();
    if (!recording)
        return QString();
    const QString result = historyResult(outcome.kind);
    if (result.isEmpty() || !recorder.reachedDevice())
        return QString();
    if (engine && !engine->deviceModelName().isEmpty())
        recorder.setDeviceModel(engine->deviceModelName());
    QString request = failedRequest;
    if (outcome.kind == QLatin1String("low-battery"))
        request = QStringLiteral("power check before writing");
    else if (result == QLatin1String("failed") && request.isEmpty())
        request = QStringLiteral("version check after the restart");
    const RunRecorder::Written written =
        recorder.finish(result, result == QLatin1String("failed") ? outcome.message : QString(), request);
    for (const QString& problem : written.problems)
        reporter.notice(QStringLiteral("kx40t-update: ") + problem);
    return written.logPath;
}
