#pragma once
// What stands between this user and a KX40T that is connected but may not be opened: is the
// udev rule that grants access installed, and does this program run in the session of the
// user at the computer's seat (the one the rule's "uaccess" tag lets in)? The front ends turn
// the answers into advice (texts/DeviceAdvice.h).

#include "drivers/DriverSelection.h"
#include "texts/DeviceAdvice.h"

#include <QString>
#include <QStringList>

// The folders udev reads rules from, the one that wins first.
QStringList udevRuleFolders();

// The rule file udev uses from these folders, or empty when there is none. A file of the same
// name in an earlier folder hides the later ones; one that is empty or a link to /dev/null
// switches the rule off.
QString installedUdevRule(const QStringList& folders = udevRuleFolders());

// Asks logind (on the system bus) about the session this process belongs to. Unknown when
// logind cannot be asked; Elsewhere for a remote or inactive session, or no session at all.
SeatState seatStateFromLogind();

// The situation on this computer now.
AccessSituation currentAccessSituation();

// The message a user sees for a KX40T that is there but cannot be used (no permission, or
// held by another program); empty for every other problem.
QString deviceProblemMessage(DeviceProblem::Kind kind, const AccessSituation& situation);

// The same, with the situation found on this computer now (logind is asked only when the
// rule is installed and the user may not open the KX40T).
QString deviceProblemMessage(DeviceProblem::Kind kind);

// Both as texts in English and in the user's language.
UserText deviceProblemText(DeviceProblem::Kind kind, const AccessSituation& situation);
UserText deviceProblemText(DeviceProblem::Kind kind);
