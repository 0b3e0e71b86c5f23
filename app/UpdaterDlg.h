#pragma once
// The updater's only window. It owns the command manager, starts its tasks in turn (read the
// device's versions, update, restart) and turns the engine's signals into status text,
// progress, area rows and message boxes. Closing is refused while an update runs.

#include "app/UpdaterDlgForm.h"
#include "records/RunRecorder.h"
#include "system/SleepInhibitor.h"

#include <QDialog>
#include <QString>

class CommandManager;
class ReturnWatch;
class QCloseEvent;
class QTimer;

class UpdaterDlg : public QDialog {
    Q_OBJECT
public:
    explicit UpdaterDlg(bool autoStart);
    ~UpdaterDlg() override;

    void reject() override;

    // Tests only: load this image instead of the embedded one. Call before the event loop runs.
    void setUpdateFilePathForTesting(const QString& path);
    // Tests only: the engine, owned by the dialog.
    CommandManager* commandManagerForTesting() const { return commandManager; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Ends the run after a failed command: message 4, then every window closes.
    virtual void onUpdateError(int reqId, int* result);

protected slots:
    void slotStartBtnClicked();
    void slotAboutBtnClicked();
    void slotCommandDone(bool error, int reqId, int* result);
    void slotStartTask();
    void slotProgressChanged(int value);
    void slotCommandRequest(int cmdId);
    void blink();

private:
    // Area rows and blinking (UpdaterDlgRows.cpp).
    void updateVersionLabels(int index);
    void resetVersionLabels(bool blank);
    void clearProgressSuffixes();
    void showValueLabels();
    void startBlink();
    void stopBlink();
    void updateValueNames(); // accessible names of the area values, from their texts

    void showWarning(int messageIndex);
    void showWarningText(const QString& text);
    void onVersionRead(int task);
    // The restarted device is not back within the search: its firmware is written, so wait.
    void watchForReturn();
    void onNotReturned();

    // The computer around the update and the run's record (UpdaterDlgGuards.cpp).
    void beginRecord();
    void recordDevice();
    void recordVersionsAfter();
    // False when the battery is too low to start; the window then stays ready.
    bool powerAllowsUpdate();
    void holdOffSleep();
    void showPowerNote();
    // Ends the run's record; returns the log of a failed run, or nothing.
    // error: the text the user was shown for a failure; the designed failure message when empty.
    QString endRecord(const QString& result, int failedReqId = 0, const QString& error = QString());

    UpdaterDlgForm form;
    CommandManager* commandManager = nullptr; // child, deleted explicitly by the destructor
    ReturnWatch* returnWatch = nullptr;       // child, deleted before the engine it watches
    QTimer* blinkTimer = nullptr;             // child while blinking, else null
    bool updating = false;
    bool autoStart = false;
    QString updateFilePath;
    RunRecorder recorder;           // outlives the engine, whose threads may trace until it is gone
    SleepInhibitor sleepInhibitor;  // held from the update-mode entry to the end of the update
    QString powerNote;              // the battery warning shown beside the status, if any
};
