/*
 * Drives one unit's update from the command line. The stages are: load the image, read the
 * device's versions, decide, write the selected areas, restart the device, and check the versions
 * it then reports. CommandManager runs each task and reports every command through signals. The
 * slots turn these reports into reporter calls and start the next task. ReturnWatch takes over
 * when the restarted device is not found at once. The running flag makes every slot inert once
 * finish has run, and finish itself acts only once. While the updating flag is set, interrupt only
 * warns.
 */
#include "cli/UpdateSession.h"

#include "cli/CliTexts.h"
#include "drivers/DeviceAccess.h"
#include "drivers/DriverSelection.h"
#include "texts/RequestNames.h"
#include "texts/UserTexts.h"
#include "engine/CommandManager.h"
#include "engine/ReturnWatch.h"
#include "messages/CommandIds.h"
#include "messages/DeviceText.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"

#include <QTimer>

#include <algorithm>

namespace {

UserText message(int index)
{
    return messageText(index);
}

// The command line's own texts, beside the shared ones.
UserText cliText(const char* source, const char* id = nullptr)
{
    // Texts of the command line's own context, optionally with a stable id that reporters can pass
    // on.
    return UserText(commandLineContext, source, id);
}

// The found-but-unusable outcomes: the interface is there, the user must act differently.
QString problemStatus(DeviceProblem::Kind kind)
{
    // Returns the outcome word that the JSON result carries for a device that was found but could
    // not be used.
    switch (kind) {
    case DeviceProblem::NoPermission: return QStringLiteral("no-permission");
    case DeviceProblem::InUse: return QStringLiteral("in-use");
    case DeviceProblem::NotSelected: return QStringLiteral("not-selected");
    case DeviceProblem::None: break;
    }
    // DeviceProblem::None and any kind the switch does not name map to "not-detected".
    return QStringLiteral("not-detected");
}

bool sameVersion(const QString& a, const QString& b)
{
    int aMajor = 0, aMinor = 0, bMajor = 0, bMinor = 0;
    // When both versions parse, only major and minor are compared, so any other part of the string
    // is ignored.
    if (CommandManager::parseVersion(a, &aMajor, &aMinor) && CommandManager::parseVersion(b, &bMajor, &bMinor))
        return aMajor == bMajor && aMinor == bMinor;
    // Otherwise the trimmed strings must match and must not be empty, so two versions that are
    // both missing never count as the same.
    return !a.trimmed().isEmpty() && a.trimmed() == b.trimmed();
}

} // namespace

UpdateSession::UpdateSession(const CliOptions& opts, Reporter& out, QObject* parent)
    : QObject(parent)
    , options(opts)
    , reporter(out)
    , engine(std::make_unique<CommandManager>())
    , returnWatch(std::make_unique<ReturnWatch>(engine.get()))
{
    // All four reports come from the engine and are ignored once running is false.
    connect(engine.get(), &CommandManager::commandRequest, this, &UpdateSession::onCommandRequest);
    connect(engine.get(), &CommandManager::updateDataTransmitted, this, &UpdateSession::onDataTransmitted);
    connect(engine.get(), &CommandManager::progressValueChanged, this, &UpdateSession::onProgressChanged);
    connect(engine.get(), &CommandManager::commandDone, this, &UpdateSession::onCommandDone);
    // ReturnWatch may report after the run has already finished. The running check keeps a
    // finished run from being verified again.
    connect(returnWatch.get(), &ReturnWatch::returned, this, [this] {
        if (running)
            onUpdateVerified();
    });
    connect(returnWatch.get(), &ReturnWatch::notReturned, this, [this] {
        // finish ignores this report when the run has already ended.
        finish(makeOutcome(ExitCode::NotConfirmed, QStringLiteral("not-confirmed"), userText(notBackText, "not-back"),
                           cliText(notBackDetailText)));
    });
}

UpdateSession::~UpdateSession()
{
    returnWatch.reset();  // before the engine it watches
    if (recording)
        captureTrace(nullptr);
}

void UpdateSession::start()
{
    // A second call does nothing, so the version read starts only once.
    if (running || !engine)
        return;
    // Set before the image is loaded, so that finish, which acts only while running, can report a
    // load failure.
    running = true;
    beginRecord();
    // The whole image is checked before the device is touched.
    if (!engine->loadUpdateFile(options.imagePath)) {
        // An image that fails to load ends the run before any device command. The detail names the
        // path and the engine's error, except for the embedded image, which gets no detail.
        finish(makeOutcome(ExitCode::ImageDamaged, QStringLiteral("damaged"), message(15),
                           options.imagePath == QLatin1String(embeddedImagePath)
                               ? UserText()
                               : cliText(QT_TRANSLATE_NOOP("CommandLine", "cannot load %1: %2"))
                                     .arg(options.imagePath)
                                     .arg(engine->updateFileError())));
        return;
    }
    // The rest of the run continues in onCommandDone as the engine reports each command of this
    // task.
    engine->startTask(eTask_ReadVersion);
}

void UpdateSession::interrupt(int signo)
{
    // Once the run has finished, signals are ignored.
    if (!running)
        return;
    if (updating) {
        // A deliberate second request: the user accepts an unfinished interface, which the
        // next run repairs (its half-written area reports no version and is selected again).
        if (signo == refusedSignal && interruptClock.isValid() && interruptClock.elapsed() <= kStopWindowMs) {
            // Reached only when the same signal comes again within kStopWindowMs of the first. A
            // different signal, or one after the window, is refused again and restarts the window.
            // For example, SIGINT then SIGINT 3 s later stops the run, but SIGINT then SIGTERM is
            // refused twice.
            engine->stopTask();
            finish(makeOutcome(
                ExitCode::interruptedBy(signo), QStringLiteral("stopped"),
                cliText(updateStoppedText, "update-stopped"),
                cliText(stoppedBySignalText).arg(signo)));
            return;
        }
        // A half-written interface must be finished and restarted by the updater.
        reporter.notice(message(14));
        // The signal and the time of its refusal are what the next interrupt is compared against.
        refusedSignal = signo;
        interruptClock.start();
        return;
    }
    // Outside the write phase, the run ends at once with the signal's own exit code.
    finish(makeOutcome(ExitCode::interruptedBy(signo), QStringLiteral("interrupted"), UserText(),
                       cliText(interruptedBySignalText).arg(signo)));
}

void UpdateSession::setStatus(const UserText& text)
{
    // A repeated status is dropped, so the reporter sees each change only once.
    if (text.english() == lastStatus)
        return;
    lastStatus = text.english();
    reporter.status(text);
}

void UpdateSession::onCommandRequest(int cmdId)
{
    if (!running)
        return;
    switch (cmdId) {
    case eCmd_UpdateModeEntry:
        setStatus(message(6));
        break;
    case eCmd_MetaDataTransmit:
        setStatus(message(8));
        // Each metadata transmission may begin a new area, and reportAreaStart reports the change.
        reportAreaStart();
        break;
    case eCmd_UpdateDataTransmit:
        // The clock starts at the first data block and is never restarted, so the throughput
        // covers the whole write across all areas.
        if (!transferClock.isValid())
            transferClock.start();
        break;
    case eCmd_Restart:
        setStatus(message(7));
        break;
    default:
        break;
    }
}

void UpdateSession::reportAreaStart()
{
    const int area = engine->currentArea();
    // The same area reported again produces nothing.
    if (area == reportedArea)
        return;
    const QList<const UFAreaData*> list = engine->areas();
    // The engine numbers areas from 1, and 0 means none. The previous area is reported Updated
    // before the new one is reported Updating.
    if (reportedArea > 0 && reportedArea <= list.size())
        reporter.areaState(list.at(reportedArea - 1)->areaName(), AreaState::Updated);
    if (area > 0 && area <= list.size())
        reporter.areaState(list.at(area - 1)->areaName(), AreaState::Updating);
    reportedArea = area;
}

void UpdateSession::onDataTransmitted(int area, int sector, int block)
{
    if (!running)
        return;
    lastArea = area;
    lastSector = sector;
    lastBlock = block;
    // The engine's area number is 1-based and blockBytes takes a 0-based index. The last block of
    // a sector adds only what remains of that sector.
    bytesSent += blockBytes(area - 1, sector, block);
}

void UpdateSession::onProgressChanged(int value)
{
    if (!running)
        return;
    progressValue = value;
    // Every change of the engine's progress becomes a sample with the latest area, sector, block
    // and throughput.
    reporter.progress(currentSample());
}

void UpdateSession::onCommandDone(bool error, int reqId, int* result)
{
    if (result)
        *result = 0;  // never ask for a retry: a failed step ends the run, as in the window
    // While ReturnWatch is active, command reports change nothing here. Its returned and
    // notReturned signals decide the run instead.
    if (!running || returnWatch->isActive())
        return;
    const int task = engine->currentTask();

    switch (reqId) {
    case eCmd_PortSearch:
        // A port search that succeeds needs no action, because the engine goes on with its task.
        if (!error)
            return;
        if (task == eTask_ReadVersion) {
            // With a driver present, the checks go in order: a specific advice text for the
            // problem, then the driver's own words, then the generic not-found message. Without a
            // driver, the outcome is "no-driver".
            const DeviceProblem problem = lastDeviceProblem();
            // The same advice as the window gives; the driver's own words name the device node.
            const UserText advice = deviceProblemText(problem.kind);
            if (engine->isDriverAvailable() && !advice.isEmpty())
                finish(makeOutcome(ExitCode::NotFound, problemStatus(problem.kind), advice, problem.text));
            else if (engine->isDriverAvailable() && problem.kind != DeviceProblem::None)
                finish(makeOutcome(ExitCode::NotFound, problemStatus(problem.kind), problem.text, UserText()));
            else if (engine->isDriverAvailable())
                finish(makeOutcome(ExitCode::NotFound, QStringLiteral("not-detected"), message(0), UserText()));
            else
                finish(makeOutcome(ExitCode::NotFound, QStringLiteral("no-driver"), message(1), UserText()));
        } else if (task == eTask_Restart) {
            // After the restart, the device may not be back yet. The run waits for it instead of
            // failing.
            watchForReturn();
        } else {
            // Losing the device in any other task, such as during the write, fails the step.
            fail(reqId, cliText(notFoundAgainText));
        }
        return;
    case eCmd_VersionNumber:
        if (error) {
            fail(reqId, UserText());
        } else if (task == eTask_ReadVersion) {
            // A successful read in the version-read task leads to the decision whether to update.
            onVersionsRead();
        } else if (task == eTask_Restart) {
            // During the restart task, a successful version read means the device has come back,
            // so its versions are checked.
            onUpdateVerified();
        }
        return;
    case eCmd_ChecksumNotify:
        if (error) {
            fail(reqId, UserText());
            return;
        }
        // The checksum closes the write. The last area is reported Updated, and reportedArea is
        // reset so that no area counts as in progress.
        if (reportedArea > 0 && reportedArea <= engine->areas().size())
            reporter.areaState(engine->areas().at(reportedArea - 1)->areaName(), AreaState::Updated);
        reportedArea = 0;
        setStatus(message(5));
        // The restart task follows the write immediately. Its reports come back through the port
        // search and version number cases above.
        engine->startTask(eTask_Restart);
        return;
    case eCmd_SectorEraseAndUpdate:
    case eCmd_SectorUpdate:
        if (error)
            fail(reqId, UserText());
        else
            reporter.sectorWritten(currentSample());
        return;
    case eCmd_ModelName:
    case eCmd_MetaDataTransmit:
    case eCmd_UpdateAreaSetting:
    case eCmd_UpdateDataTransmit:
    case eCmd_UpdateAreaStatus:
    case eCmd_CompoundMetaDataTransmit:
    case eCmd_SectorErase:
        // Any error in these steps ends the run. Successes need no report of their own.
        if (error)
            fail(reqId, UserText());
        return;
    default:
        // eCmd_UpdateModeEntry and eCmd_Restart: their failures surface through the port search
        // or the model name step that follows, as in the window.
        return;
    }
}

void UpdateSession::onVersionsRead()
{
    // Selection must come first, because areaRows reads each area's selected flag into toWrite.
    engine->selectAreasToUpdate();
    recordDevice();
    const QList<AreaRow> rows = areaRows();
    reporter.versions(VersionStage::Device, rows);
    // An area without a version is what an interrupted update leaves behind.
    const bool unfinished = std::any_of(rows.begin(), rows.end(), [](const AreaRow& row) {
        // An area counts as unfinished when the device reports it, the image has it, and its
        // version is empty.
        return row.reported && row.inImage && row.deviceVersion.isEmpty();
    });
    if (unfinished) {
        // With --check the user is only told about the unfinished area. Otherwise the user is told
        // that this run completes it.
        reporter.notice(options.check
                            ? cliText(unfinishedEarlierText, "unfinished-earlier-update")
                            : cliText(completingEarlierText, "completing-earlier-update"));
    }
    // With nothing selected, the device already runs the image's firmware and the run ends Ok as
    // "current".
    if (!engine->hasAreasToUpdate()) {
        finish(makeOutcome(ExitCode::Ok, QStringLiteral("current"), message(2), UserText()));
        return;
    }
    areasToWrite.clear();
    // The names are kept so that, after the restart, exactly the areas written are checked.
    for (const UFAreaData* area : engine->areas()) {
        if (area->selected())
            areasToWrite.append(area->areaName());
    }
    // --check stops here, naming the areas that would be written, as in "BOOT, MAIN".
    if (options.check) {
        finish(makeOutcome(ExitCode::UpdateAvailable, QStringLiteral("update-available"),
                           cliText(updateAvailableText, "update-available")
                               .arg(areasToWrite.join(QStringLiteral(", "))),
                           UserText()));
        return;
    }
    // Started from the event loop, not inside the engine's report: the engine is still
    // finishing the version-read step when this slot runs.
    QTimer::singleShot(0, this, [this] {
        // The run may have finished before this queued call runs, for example through an
        // interrupt. When powerAllowsUpdate returns false, the update is not started here.
        if (!running || !powerAllowsUpdate())
            return;
        holdOffSleep();
        // Set just before the write starts, so that from here on an interrupt only warns.
        updating = true;
        engine->startTask(eTask_Update);
    });
}

void UpdateSession::onUpdateVerified()
{
    // The write is over, so interrupts may end the run again.
    updating = false;
    recordVersionsAfter();
    // The device must now report the image's version for every area written.
    const QList<VersionRecord> device = engine->deviceVersions();
    const QList<const UFAreaData*> list = engine->areas();
    QList<UserText> mismatches;
    // Only the areas written are checked. An area that is missing from the device's report, or
    // whose version differs from the image's, is a mismatch.
    for (const QString& name : areasToWrite) {
        const auto image = std::find_if(list.begin(), list.end(),
                                        [&](const UFAreaData* a) { return a->areaName() == name; });
        const auto found = std::find_if(device.begin(), device.end(),
                                        [&](const VersionRecord& r) { return r.areaName == name; });
        if (found == device.end())
            mismatches.append(cliText(areaNotReportedText).arg(name));
        else if (image == list.end() || !sameVersion(found->version, (*image)->version()))
            mismatches.append(cliText(areaReportsText)
                                  .arg(name)
                                  .arg(shownDeviceText(found->version.trimmed())));
    }
    // Versions are reported even on a mismatch, so the user sees what the device now says.
    if (!mismatches.isEmpty()) {
        reporter.versions(VersionStage::Updated, areaRows());
        // Several mismatches are joined with "; " in both forms into one detail.
        UserText joined = mismatches.takeFirst();
        for (const UserText& more : mismatches)
            joined = UserText(QStringLiteral("%1; %2")).arg(joined).arg(more);
        finish(makeOutcome(ExitCode::UpdateFailed, QStringLiteral("failed"), message(4),
                           cliText(afterRestartText).arg(joined)));
        return;
    }
    setStatus(message(13));
    reporter.versions(VersionStage::Updated, areaRows());
    engine->clearUpdateFile();
    finish(makeOutcome(ExitCode::Ok, QStringLiteral("updated"), UserText(), UserText()));
}

// The firmware is written and the device restarted, but it is not back yet: nothing is left
// to protect, so an interrupt may end the run while it is awaited.
void UpdateSession::watchForReturn()
{
    updating = false;
    setStatus(userText(notBackYetText, "waiting-for-return"));
    returnWatch->start();
}

// Builds one row per area: first the areas the device reports, in its order, then the areas only
// the image has. The seen list keeps an area from appearing twice.
QList<AreaRow> UpdateSession::areaRows() const
{
    const QList<const UFAreaData*> list = engine->areas();
    QList<AreaRow> rows;
    QStringList seen;
    // Every reported area is marked reported, even when the image does not have it.
    for (const VersionRecord& record : engine->deviceVersions()) {
        AreaRow row;
        row.area = record.areaName;
        row.reported = true;
        row.deviceVersion = record.version.trimmed();
        // The engine matches names exactly (letter case counts); so do the rows.
        const auto image = std::find_if(list.begin(), list.end(),
                                        [&](const UFAreaData* a) { return a->areaName() == record.areaName; });
        if (image != list.end()) {
            row.inImage = true;
            row.imageVersion = (*image)->version().trimmed();
            row.toWrite = (*image)->selected();
        }
        seen.append(record.areaName);
        rows.append(row);
    }
    // Areas the device did not report have an empty device version.
    for (const UFAreaData* area : list) {
        if (seen.contains(area->areaName()))
            continue;
        AreaRow row;
        row.area = area->areaName();
        row.inImage = true;
        row.imageVersion = area->version().trimmed();
        row.toWrite = area->selected();
        seen.append(area->areaName());
        rows.append(row);
    }
    return rows;
}

qint64 UpdateSession::blockBytes(int areaIndex, int sector, int block) const
{
    const QList<const UFAreaData*> list = engine->areas();
    // An index outside the area list, an unknown sector or a negative block adds no bytes.
    if (areaIndex < 0 || areaIndex >= list.size())
        return 0;
    const UFAreaData* area = list.at(areaIndex);
    const UFSector* s = area->sector(sector);
    if (!s || block < 0)
        return 0;
    const qint64 blockSize = area->blockSize();
    // A block carries the block size, except the last block of a sector, which carries only the
    // remainder. For example, a 1000-byte sector with 256-byte blocks gives 232 bytes for block 3
    // and 0 for block 4.
    const qint64 left = qint64(s->size()) - qint64(block) * blockSize;
    return std::clamp<qint64>(left, 0, blockSize);
}

ProgressSample UpdateSession::currentSample() const
{
    ProgressSample sample;
    sample.value = progressValue;
    sample.total = engine->progressTotal();
    sample.sector = lastSector;
    sample.block = lastBlock;
    sample.bytes = bytesSent;
    const QList<const UFAreaData*> list = engine->areas();
    if (lastArea > 0 && lastArea <= list.size()) {
        const UFAreaData* area = list.at(lastArea - 1);
        sample.area = area->areaName();
        sample.sectors = area->sectorListSize();
        if (const UFSector* s = area->sector(lastSector))
            sample.blocks = s->blockCount();
    }
    // Throughput runs from the first data block and is 0 before it starts. For example, 512000
    // bytes in 4000 ms give 128000 bytes per second.
    const qint64 ms = transferClock.isValid() ? transferClock.elapsed() : 0;
    sample.bytesPerSecond = ms > 0 ? double(bytesSent) * 1000.0 / double(ms) : 0.0;
    return sample;
}

void UpdateSession::fail(int reqId, const UserText& detail)
{
    // The detail names the failed step, and the cause when one was given.
    UserText context = detail.isEmpty() ? cliText(stepFailedText).arg(requestText(reqId))
                                        : cliText(stepFailedBecauseText)
                                              .arg(requestText(reqId))
                                              .arg(detail);
    // The request's name is kept for the run's record, which endRecord writes.
    failedRequest = requestName(reqId);
    finish(makeOutcome(ExitCode::UpdateFailed, QStringLiteral("failed"), message(4), context));
}

void UpdateSession::finish(const Outcome& outcome)
{
    // Only the first outcome counts. Later calls, including any that come from the engine, return
    // here.
    if (!running)
        return;
    running = false;
    updating = false;
    // The record is closed before the result is reported, so that the path of its log can follow
    // the result.
    const QString log = endRecord(outcome);
    reporter.result(outcome);
    if (!log.isEmpty())
        reporter.runLog(log);
    emit finished(outcome.exitCode);
}
