#pragma once
// Turns one JSON event of a run (as JsonReporter writes it) back into the Reporter call that
// made it, so a run over several KX40Ts can show each unit's child run with the text front end.

#include "cli/Reporter.h"

#include <QJsonObject>

// False when the object is no event the JSON output has (nothing is called then).
bool replayEvent(const QJsonObject& event, Reporter& reporter);

// The outcome a result event carries.
Outcome outcomeOf(const QJsonObject& resultEvent);
