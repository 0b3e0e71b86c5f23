#pragma once
// One campaign run: an update by the command line's own session against a virtual KX40T,
// bounded in time, and the checks of what it reported against what the device holds.

#include "FaultSchedule.h"

#include <QString>

struct RunOutcome {
    bool ended = false;       // ended by itself within the bound
    int exitCode = -1;
    QString kind;             // the session's word for the end: updated, current, failed, ...
    QString message;          // the user's message (first line), empty for a success
    QString detail;
    qint64 elapsedMs = 0;
    qint64 boundMs = 0;
};

struct CampaignVerdict {
    RunOutcome faulted;
    RunOutcome recovery;
    bool hang = false;
    bool falseSuccess = false;
    bool undocumentedFailure = false;
    bool failedRecovery = false;
    bool recoveryAtSlowScale = false; // the recovery needed a second try with longer time-outs
    QString why;              // what went wrong, for the report
    bool good() const { return !hang && !falseSuccess && !undocumentedFailure && !failedRecovery; }
};

// Runs the schedule, then a fault-free update on the same device. imagePath is where the
// schedule's image is written. The engine's time scale must already be set to timeScale.
// With usb the devices sit on an emulated USB bus reached through the libusb driver (the
// process must run under the bus's preload library).
CampaignVerdict runSchedule(const FaultSchedule& schedule, const QString& imagePath, double timeScale,
                            bool usb = false);

// Whether this build can run schedules over the emulated USB bus.
bool campaignHasUsb();
