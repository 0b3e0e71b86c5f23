#pragma once
// The form in the user's language of a text a unit's run wrote in English into its JSON
// events. The run names each of its messages by an identifier; the English text gives the
// values that were put into it. A text not known here is shown as it came.

#include <QString>

// id: the event's "id" (empty: one of this program's own texts without one).
QString shownEventText(const QString& id, const QString& english);

// The English texts of a unit's run that ended without saying how.
QString unitCrashedText();
QString unitNotStartedText(const QString& why);
QString unitNoResultText(int exitCode);
