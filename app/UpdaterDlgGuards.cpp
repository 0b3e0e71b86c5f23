// The parts of the window's run that concern the computer rather than the device: the power
// check and the sleep inhibitor around the write, and the record and log the run leaves.

#include "app/UpdaterDlg.h"

#include "drivers/DriverSelection.h"
#include "engine/CommandManager.h"
#include "messages/Trace.h"
#include "records/TraceLog.h"
#include "system/PowerState.h"
#include "texts/RequestNames.h"
#include "texts/UserTexts.h"
#include "updatefile/UFAreaData.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

QList<ImageArea> asAreas(const QList<VersionRecord>& versions)
{
    QList<ImageArea> list;
    for (const VersionRecord& v : versions)
        list.append({v.areaName, v.version.trimmed()});
    return list;
}

} // namespace

void UpdaterDlg::beginRecord()
{
    recorder.begin();
    captureTrace(&recorder.trace());
}

void UpdaterDlg::recordDevice()
{
    QList<FoundDevice> devices;
    FoundDevice used;
    // The window uses the first KX40T the driver finds.
    if (listDevices(&devices, nullptr) && !devices.isEmpty())
        used = devices.constFirst();
    const QList<const UFAreaData*> image = commandManager->areas();
    QList<ImageArea> imageAreas;
    QStringList toWrite;
    for (const UFAreaData* area : image) {
        imageAreas.append({area->areaName(), area->version().trimmed()});
        if (area->selected())
            toWrite.append(area->areaName());
    }
    recorder.setDevice(used.location, used.serial, image.isEmpty() ? QString() : image.constFirst()->modelName());
    recorder.setImage(imageAreas);
    recorder.setVersionsBefore(asAreas(commandManager->deviceVersions()), toWrite);
}

void UpdaterDlg::recordVersionsAfter()
{
    recorder.setVersionsAfter(asAreas(commandManager->deviceVersions()));
}

bool UpdaterDlg::powerAllowsUpdate()
{
    const PowerState power = readPowerState();
    const int percent = shownPercent(power.percentage);
    switch (judgePower(power)) {
    case PowerVerdict::Go:
        powerNote.clear();
        return true;
    case PowerVerdict::Warn:
        powerNote = userText(onBatteryText).arg(percent).translated();
        form.label_status->setText(powerNote);
        return true;
    case PowerVerdict::Refuse:
        break;
    }
    QMessageBox::warning(this, tr(windowTitleText), userText(lowBatteryText).arg(percent).translated(), QMessageBox::Ok,
                         QMessageBox::NoButton);
    // Ready again: the user connects the computer and presses Start.
    form.pushButton_start->setEnabled(true);
    form.pushButton_start->setFocus(Qt::OtherFocusReason);
    return false;
}

void UpdaterDlg::holdOffSleep()
{
    QString problem;
    const bool held = sleepInhibitor.acquire(&problem);
    if (!held)
        KX40T_TRACE("%s", qPrintable(QString::fromUtf8(sleepNotHeldText).arg(problem)));
    recorder.setSleepHeld(held);
}

void UpdaterDlg::showPowerNote()
{
    // The warning stays beside each status of the update.
    const QString status = form.label_status->text();
    if (powerNote.isEmpty() || status.isEmpty() || status.endsWith(powerNote))
        return;
    form.label_status->setText(status + QLatin1Char('\n') + powerNote);
}

QString UpdaterDlg::endRecord(const QString& result, int failedReqId, const QString& error)
{
    // The update is over, whichever way: sleep is allowed again.
    sleepInhibitor.release();
    powerNote.clear();
    if (commandManager && !commandManager->deviceModelName().isEmpty())
        recorder.setDeviceModel(commandManager->deviceModelName());
    const bool failed = result == QLatin1String("failed");
    const RunRecorder::Written written =
        recorder.finish(result, failed ? (error.isEmpty() ? QString::fromUtf8(messageTable[4]) : error) : QString(),
                        failed ? requestName(failedReqId) : QString());
    for (const QString& problem : written.problems)
        qWarning("kx40t-updater: %s", qPrintable(problem));
    return written.logPath;
}
