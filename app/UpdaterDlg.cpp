/*
 * Drives one update run from the window. Shortly after construction a timer loads the firmware
 * image and starts the version read. The engine's commandRequest and commandDone signals then set
 * status text, progress and area rows, and each finished task leads to the next: version read,
 * update on Start or auto-start, restart, then a watch for the device's return. The updating flag
 * is set on Start and cleared at each end; closeEvent and reject check it to refuse closing.
 * Failures end the run's record and close every window.
 */
#include "app/UpdaterDlg.h"

#include "app/UpdaterDlgAccessible.h"

#include "texts/UserTexts.h"
#include "drivers/DeviceAccess.h"
#include "engine/CommandManager.h"
#include "engine/ReturnWatch.h"
#include "messages/CommandIds.h"
#include "messages/Trace.h"
#include "records/StateFolder.h"
#include "records/TraceLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

const char* const kUpdateFilePath = ":/upd_mini_boot_main.bin";
const char* const kIconPath = ":/icon.png";

// True while the "latest firmware" box is open, so it is never shown twice.
bool latestInstalledShown = false;

QString message(int index)
{
    return shownMessage(index);
}

} // namespace

UpdaterDlg::UpdaterDlg(bool autoStartOption)
    : QDialog(nullptr)
    , autoStart(autoStartOption)
    , updateFilePath(QString::fromLatin1(kUpdateFilePath))
    , recorder(QStringLiteral("window"), QString::fromUtf8(versionText), stateFolder())
{
    installAreaValueAccessibility();
    setWindowIcon(QIcon(QString::fromLatin1(kIconPath)));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    form.buildForm(this);
    setWindowTitle(QString::fromUtf8(windowTitleText));
    QFont bold = form.label_ver1_2->font();
    bold.setWeight(QFont::Bold);
    form.label_ver1_2->setFont(bold);
    form.label_ver2_2->setFont(bold);
    form.label_ver3_2->setFont(bold);

    // For screen readers: each value is tied to its caption, and the controls say what they do.
    form.label_ver1->setBuddy(form.label_ver1_2);
    form.label_ver2->setBuddy(form.label_ver2_2);
    form.label_ver3->setBuddy(form.label_ver3_2);
    form.label_5->setBuddy(form.label_status);
    for (QLabel* value : {form.label_ver1_2, form.label_ver2_2, form.label_ver3_2})
        markAreaValue(value);
    form.progressBar->setAccessibleName(tr(progressAccessibleName));
    form.pushButton_start->setAccessibleDescription(tr(startAccessibleDescription));
    form.aboutButton->setAccessibleDescription(tr(aboutAccessibleDescription));

    commandManager = new CommandManager(this);

    connect(commandManager, &CommandManager::commandDone, this, &UpdaterDlg::slotCommandDone);
    connect(form.pushButton_start, &QPushButton::clicked, this, &UpdaterDlg::slotStartBtnClicked);
    connect(commandManager, &CommandManager::progressValueChanged, this,
            &UpdaterDlg::slotProgressChanged);
    connect(commandManager, &CommandManager::commandRequest, this, &UpdaterDlg::slotCommandRequest);
    connect(form.aboutButton, &QPushButton::clicked, this, &UpdaterDlg::slotAboutBtnClicked);
    returnWatch = new ReturnWatch(commandManager, this);
    // A device that comes back after the restart ends the run exactly like a finished restart
    // task.
    connect(returnWatch, &ReturnWatch::returned, this, [this] { onVersionRead(eTask_Restart); });
    connect(returnWatch, &ReturnWatch::notReturned, this, &UpdaterDlg::onNotReturned);

    form.label_ver1->setVisible(false);
    form.label_ver2->setVisible(false);
    form.label_ver3->setVisible(false);
    // Start stays disabled until onVersionRead has found areas to update.
    form.pushButton_start->setEnabled(false);
    form.label_status->setText(QString());
    form.progressBar->setValue(0);

    // Runs once the modal loop is running.
    QTimer::singleShot(1, this, &UpdaterDlg::slotStartTask);
}

UpdaterDlg::~UpdaterDlg()
{
    // The watch goes before the engine it watches; both go before the recorder member, which the
    // header says must outlive the engine's threads.
    delete returnWatch;
    returnWatch = nullptr;
    delete commandManager;
    commandManager = nullptr;
    captureTrace(nullptr);
}

void UpdaterDlg::setUpdateFilePathForTesting(const QString& path)
{
    updateFilePath = path;
}

void UpdaterDlg::showWarning(int messageIndex)
{
    showWarningText(message(messageIndex));
}

void UpdaterDlg::showWarningText(const QString& text)
{
    QMessageBox::warning(this, tr(windowTitleText), text, QMessageBox::Ok, QMessageBox::NoButton);
}

void UpdaterDlg::slotStartTask()
{
    beginRecord();
    // When the image does not load, message 15 is shown and the window closes without reading the
    // device.
    if (commandManager->loadUpdateFile(updateFilePath)) {
        commandManager->startTask(eTask_ReadVersion);
        return;
    }
    showWarning(15);
    close();
}

void UpdaterDlg::slotStartBtnClicked()
{
    // With too low a battery nothing starts and Start stays enabled.
    if (!powerAllowsUpdate())
        return;
    holdOffSleep();
    commandManager->startTask(eTask_Update);
    form.pushButton_start->setEnabled(false);
    // From here on closeEvent and reject refuse to close the window.
    updating = true;
}

void UpdaterDlg::slotProgressChanged(int value)
{
    form.progressBar->setValue(value);
}

void UpdaterDlg::slotCommandRequest(int cmdId)
{
    switch (cmdId) {
    case eCmd_UpdateModeEntry:
        form.label_status->setText(message(6));
        // A range of 0..0 shows Qt's busy indicator while the device changes mode.
        form.progressBar->setRange(0, 0);
        break;
    case eCmd_MetaDataTransmit:
        // A maximum of 0 marks a range not yet set in this run; later areas keep it.
        if (form.progressBar->maximum() == 0) {
            form.progressBar->setRange(0, commandManager->progressTotal());
            form.progressBar->setValue(0);
        }
        form.label_status->setText(message(8));
        // This refreshes the row at currentArea() - 1, while a finished checksum refreshes the row
        // at currentArea() itself.
        updateVersionLabels(commandManager->currentArea() - 1);
        startBlink();
        break;
    case eCmd_Restart:
        form.label_status->setText(message(7));
        form.progressBar->setRange(0, 0);
        break;
    default:
        break;
    }
    // The battery note is refreshed on every request, including ones not handled above.
    showPowerNote();
}

void UpdaterDlg::slotCommandDone(bool error, int reqId, int* result)
{
    // While the device's return is awaited, the window ignores every engine result.
    if (returnWatch->isActive())
        return;
    switch (reqId) {
    case eCmd_PortSearch:
        // A failed search during the restart task means the device has not reappeared yet, so it
        // is watched for. A failed search in any other task ends the run as a failure.
        if (commandManager->currentTask() != eTask_ReadVersion) {
            if (error && commandManager->currentTask() == eTask_Restart)
                watchForReturn();
            else if (error)
                onUpdateError(reqId, result);
            return;
        }
        if (!error) {
            KX40T_TRACE("<--- notify -- eCmd_PortSearch");
            return;
        }
        KX40T_TRACE("         --- NG");
        // With a driver present, the text of the last device problem is shown, or message 0 when
        // that text is empty. Without a driver, message 1 is shown.
        if (commandManager->isDriverAvailable()) {
            // A KX40T that is there but may not be used must not send the user to the cable.
            const QString problem = deviceProblemText(lastDeviceProblem().kind).translated();
            if (problem.isEmpty())
                showWarning(0);
            else
                showWarningText(problem);
        } else {
            showWarning(1);
        }
        // Cleared before close() so closeEvent lets the window go.
        updating = false;
        close();
        return;
    case eCmd_VersionNumber:
        if (error) {
            KX40T_TRACE("         --- NG");
            resetVersionLabels(true);
            onUpdateError(reqId, result);
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_VersionNumber");
        onVersionRead(commandManager->currentTask());
        return;
    case eCmd_ChecksumNotify:
        if (error) {
            onUpdateError(eCmd_ChecksumNotify, result);
            return;
        }
        KX40T_TRACE("<--- notify -- eCmd_ChecksumNotify");
        form.label_status->setText(message(5));
        stopBlink();
        updateVersionLabels(commandManager->currentArea());
        // The checksum reply ends the writing, and the restart follows at once.
        commandManager->startTask(eTask_Restart);
        return;
    case eCmd_ModelName:
    case eCmd_MetaDataTransmit:
    case eCmd_UpdateAreaSetting:
    case eCmd_UpdateDataTransmit:
    case eCmd_UpdateAreaStatus:
    case eCmd_SectorEraseAndUpdate:
    case eCmd_CompoundMetaDataTransmit:
    case eCmd_SectorErase:
    case eCmd_SectorUpdate:
        // These steps matter here only when they fail; their progress shows through
        // slotCommandRequest and slotProgressChanged.
        if (error)
            onUpdateError(reqId, result);
        return;
    default:
        // Update-mode entry and restart failures surface through the steps that follow them.
        return;
    }
}

void UpdaterDlg::onVersionRead(int task)
{
    // Reached both from the restart task's version read and from the return watch. This branch
    // marks the run updated and turns Start into Close.
    if (task == eTask_Restart) {
        form.label_status->setText(message(13));
        form.progressBar->setRange(0, 1);
        form.progressBar->setValue(1);
        // closeEvent accepts without rejecting, so this result is what the dialog returns.
        setResult(QDialog::Accepted);
        updating = false;
        recordVersionsAfter();
        endRecord(QStringLiteral("updated"));
        commandManager->clearUpdateFile();
        form.pushButton_start->setText(tr("Close"));
        form.pushButton_start->setAccessibleDescription(tr(closeAccessibleDescription));
        // Drops every clicked connection to this dialog, so the start handler no longer runs.
        disconnect(form.pushButton_start, &QPushButton::clicked, this, nullptr);
        connect(form.pushButton_start, &QPushButton::clicked, this, &QWidget::close);
    } else {
        form.label_status->setText(QString());
        // An empty bar, not the busy indicator; maximum 0 lets the update set its range.
        form.progressBar->setRange(-1, 0);
        form.progressBar->setValue(-1);
    }

    resetVersionLabels(false);

    if (task == eTask_ReadVersion) {
        commandManager->selectAreasToUpdate();
        // Refreshed again now that the areas to update have been chosen.
        resetVersionLabels(false);
        recordDevice();
        if (!commandManager->hasAreasToUpdate()) {
            endRecord(QStringLiteral("current"));
            // The flag is raised only while the modal box runs, so a call arriving during it
            // returns here instead of opening a second box.
            if (latestInstalledShown)
                return;
            latestInstalledShown = true;
            showWarning(2);
            latestInstalledShown = false;
            updating = false;
            close();
            return;
        }
    }

    // Auto-start fires once: Start is clicked after 200 ms, and clearing the flag keeps a later
    // version read from starting another update.
    if (autoStart) {
        QTimer::singleShot(200, this, &UpdaterDlg::slotStartBtnClicked);
        autoStart = false;
        return;
    }

    // After an update's own version read, Start stays disabled.
    if (task != eTask_Update) {
        form.pushButton_start->setEnabled(true);
        form.pushButton_start->setFocus(Qt::OtherFocusReason);
    }
}

void UpdaterDlg::watchForReturn()
{
    // Nothing is left to protect: the window may be closed while the device is awaited.
    updating = false;
    form.label_status->setText(userText(notBackYetText).translated());
    returnWatch->start();
}

void UpdaterDlg::onNotReturned()
{
    form.label_status->clear();
    form.progressBar->setRange(0, 1);
    form.progressBar->setValue(1);
    // Written but never seen again: the history keeps it as a failure, with the text shown here
    // (in English, as the history keeps every text).
    const UserText text = userText(notBackText);
    const QString log = endRecord(QStringLiteral("failed"), eCmd_PortSearch, text.english());
    QMessageBox::warning(this, tr(windowTitleText),
                         log.isEmpty() ? text.translated()
                                       : text.translated() + QStringLiteral("\n") + userText(runLogText).arg(log).translated(),
                         QMessageBox::Ok, QMessageBox::NoButton);
    QApplication::closeAllWindows();
}

void UpdaterDlg::onUpdateError(int reqId, int* result)
{
    stopBlink();
    clearProgressSuffixes();
    form.label_status->clear();
    // Range 0..1 at value 0 shows an empty, determinate bar instead of the busy indicator.
    form.progressBar->setRange(0, 1);
    form.progressBar->setValue(0);

    const QString log = endRecord(QStringLiteral("failed"), reqId);
    if (log.isEmpty())
        showWarning(4);
    else
        QMessageBox::warning(this, tr(windowTitleText), message(4) + QStringLiteral("\n") + userText(runLogText).arg(log).translated(),
                             QMessageBox::Ok, QMessageBox::NoButton);

    updating = false;
    // A null result is allowed; otherwise it is set to 0 for the caller.
    if (result)
        *result = 0;
    QApplication::closeAllWindows();
}

void UpdaterDlg::closeEvent(QCloseEvent* event)
{
    // The message box runs its own event loop, in which a finishing update can clear updating;
    // that is why the flag is tested again afterwards.
    if (updating) {
        showWarning(14);
        // The update may have finished while the box was open; then the close goes ahead.
        if (updating) {
            event->ignore();
            return;
        }
    }
    // Not the base handler: it would reject and so overwrite the result code.
    event->accept();
}

void UpdaterDlg::reject()
{
    // Escape ends up here and gets the same double check as closeEvent.
    if (updating) {
        showWarning(14);
        if (updating)
            return;
    }
    QDialog::reject();
}
