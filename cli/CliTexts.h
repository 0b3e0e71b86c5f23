#pragma once
// The command line's own texts that its JSON output gives in English: those it names by an
// identifier, and the details of a failure. A run over several KX40Ts reads them back from its
// units' runs, so both sides take them from here.

#include <QtCore/qglobal.h>

inline constexpr char commandLineContext[] = "CommandLine";

inline constexpr const char updateStoppedText[] =
    QT_TRANSLATE_NOOP("CommandLine", "Update stopped. The interface may not work until it is updated again;\n"
                                     "run the updater again to finish the update.");
inline constexpr const char unfinishedEarlierText[] =
    QT_TRANSLATE_NOOP("CommandLine", "An earlier update did not finish; run the updater to complete it.");
inline constexpr const char completingEarlierText[] =
    QT_TRANSLATE_NOOP("CommandLine", "An earlier update did not finish; this run will complete it.");
inline constexpr const char updateAvailableText[] = QT_TRANSLATE_NOOP("CommandLine", "Update available: %1");
inline constexpr const char lowBatteryIgnoredText[] = QT_TRANSLATE_NOOP("CommandLine", "%1 (going on: --ignore-power)");

// The details of how a run ended, for the operator (%1 of a failed step: the request's name).
inline constexpr const char stepFailedText[] = QT_TRANSLATE_NOOP("CommandLine", "%1 failed");
inline constexpr const char stepFailedBecauseText[] = QT_TRANSLATE_NOOP("CommandLine", "%1 failed: %2");
inline constexpr const char notFoundAgainText[] = QT_TRANSLATE_NOOP("CommandLine", "the interface was not found again");
inline constexpr const char notBackDetailText[] = QT_TRANSLATE_NOOP(
    "CommandLine", "the interface was not back a minute after the port search that follows its restart");
inline constexpr const char stoppedBySignalText[] =
    QT_TRANSLATE_NOOP("CommandLine", "stopped by signal %1 during the update");
inline constexpr const char interruptedBySignalText[] = QT_TRANSLATE_NOOP("CommandLine", "interrupted by signal %1");
// After the restart, what differs from the image, each area's words joined by "; ".
inline constexpr const char afterRestartText[] = QT_TRANSLATE_NOOP("CommandLine", "after the restart: %1");
inline constexpr const char areaNotReportedText[] = QT_TRANSLATE_NOOP("CommandLine", "%1 not reported");
inline constexpr const char areaReportsText[] = QT_TRANSLATE_NOOP("CommandLine", "%1 reports %2");
