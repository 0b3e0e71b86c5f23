/*
 * Builds the end-of-run summary for a run over several units and renders it three ways.
 * noteUnitEvent folds each unit's "versions" and "result" events into that unit's UnitSummary as
 * they arrive. resultText then turns a summary into one result word. From that word,
 * unitResultText feeds the JSON summary event in English and shownUnitResultText feeds the printed
 * table in the user's language. unitsExitCode reduces every unit's exit code to the one code for
 * the whole run.
 */
#include "cli/UnitsSummary.h"

#include "cli/EventText.h"
#include "cli/ExitCode.h"
#include "cli/TextColumns.h"
#include "texts/UserText.h"
#include "messages/DeviceText.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>

namespace {

bool stoppedBySignal(int exitCode)
{
    // The codes a run gets when SIGINT (2) or SIGTERM (15) ends it; these count as stopped, not
    // failed.
    return exitCode == ExitCode::interruptedBy(2) || exitCode == ExitCode::interruptedBy(15);
}

QStringList versionsOf(const QJsonArray& areas)
{
    QStringList versions;
    for (const QJsonValue& value : areas) {
        // An area whose "device" value is not a string has no device version and adds no entry at
        // all.
        const QJsonValue device = value.toObject().value(QLatin1String("device"));
        if (!device.isString())
            continue;  // an area only the image has
        const QString version = device.toString();
        // An empty device version becomes "(none)" so that its slot stays visible. For example,
        // areas [{device:"1.2"}, {device:""}, {image only}] give ["1.2", "(none)"].
        versions.append(version.isEmpty() ? QStringLiteral("(none)") : version);
    }
    return versions;
}

QString shownVersions(const QStringList& versions)
{
    // A unit whose versions were never read shows "-".
    if (versions.isEmpty())
        return QStringLiteral("-");
    QStringList shown;
    // "(none)" is this program's word (the summary keeps it English), a version the device's.
    for (const QString& v : versions)
        shown.append(v == QLatin1String("(none)") ? QCoreApplication::translate("CommandLine", "(none)")
                                                  : shownDeviceText(v));
    // Versions are joined by single spaces, in the order the event listed the areas.
    return shown.join(QLatin1Char(' '));
}

QString oneLine(QString text)
{
    // Newlines become spaces, then simplified() collapses runs of whitespace and trims the ends,
    // so a multi-line message fits in one table cell.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

} // namespace

QString shownSeconds(qint64 ms)
{
    // Rounds to one decimal place and uses the user's locale for the decimal separator. For
    // example, 12345 ms gives "12.3 s".
    return QCoreApplication::translate("CommandLine", "%1 s").arg(shownLocale().toString(double(ms) / 1000.0, 'f', 1));
}

void noteUnitEvent(UnitSummary* unit, const QJsonObject& event)
{
    const QString name = event.value(QLatin1String("event")).toString();
    if (name == QLatin1String("versions")) {
        // Both stages use the same extraction. A later event of the same stage overwrites the
        // earlier list.
        const QStringList versions = versionsOf(event.value(QLatin1String("areas")).toArray());
        // Only stage "updated" is the read after the restart. Every other stage fills the before
        // list.
        if (event.value(QLatin1String("stage")).toString() == QLatin1String("updated"))
            unit->after = versions;
        else
            unit->before = versions;
    } else if (name == QLatin1String("result")) {
        // A result with no exitCode counts as UpdateFailed, so a malformed event never reads as
        // success.
        unit->exitCode = event.value(QLatin1String("exitCode")).toInt(ExitCode::UpdateFailed);
        unit->kind = event.value(QLatin1String("outcome")).toString();
        unit->message = event.value(QLatin1String("message")).toString();
        unit->messageId = event.value(QLatin1String("id")).toString();
        // A failing run that gave no message falls back to its detail. The message id is cleared
        // because it belonged to the missing message, not to the detail.
        if (unit->message.isEmpty() && unit->exitCode != ExitCode::Ok) {
            unit->message = event.value(QLatin1String("detail")).toString();
            unit->messageId.clear();
        }
    }
}

namespace {

// Both forms at once, so that the words people read and the summary's English cannot drift apart.
UserText resultText(const UnitSummary& unit)
{
    const auto word = [](const char* source) { return UserText("CommandLine", source); };
    // A unit whose run has not ended when the table is drawn shows "running", whatever its other
    // fields hold.
    if (!unit.ended)
        return word(QT_TRANSLATE_NOOP("CommandLine", "running"));
    // An Ok code is split by the outcome kind. An Ok with any other kind falls through to the
    // checks below.
    if (unit.exitCode == ExitCode::Ok && unit.kind == QLatin1String("updated"))
        return word(QT_TRANSLATE_NOOP("CommandLine", "updated"));
    if (unit.exitCode == ExitCode::Ok && unit.kind == QLatin1String("current"))
        return word(QT_TRANSLATE_NOOP("CommandLine", "current"));
    if (unit.exitCode == ExitCode::UpdateAvailable) {
        if (unit.message.isEmpty())
            return word(QT_TRANSLATE_NOOP("CommandLine", "update available"));
        // "Update available: BOOT, MAIN" as a word of the table; a translation as it is said (a
        // German noun keeps its capital)
        const QString message = oneLine(unit.message);
        // Only the first letter is lowered for the English form, so "Update available: BOOT, MAIN"
        // becomes "update available: BOOT, MAIN".
        QString english = message;
        english[0] = english[0].toLower();
        const QString shown = oneLine(shownEventText(unit.messageId, unit.message));
        // When the translation comes back equal to the English message, the lowercased English is
        // used in both forms.
        return UserText::inBothForms(english, shown == message ? english : shown);
    }
    if (stoppedBySignal(unit.exitCode))
        return word(QT_TRANSLATE_NOOP("CommandLine", "stopped"));
    // A message of only whitespace counts as no message, giving a bare "failed".
    if (oneLine(unit.message).isEmpty())
        return word(QT_TRANSLATE_NOOP("CommandLine", "failed"));
    const QString message = oneLine(unit.message);
    // The English message goes into the English template and the translated message into the
    // translated one, so "failed: %1" stays consistent in both forms.
    return word(QT_TRANSLATE_NOOP("CommandLine", "failed: %1"))
        .arg(UserText::inBothForms(message, oneLine(shownEventText(unit.messageId, unit.message))));
}

} // namespace

QString unitResultText(const UnitSummary& unit)
{
    // The English form is what the JSON summary carries under "result".
    return resultText(unit).english();
}

QString shownUnitResultText(const UnitSummary& unit)
{
    return resultText(unit).translated();
}

int unitsExitCode(const QList<UnitSummary>& units)
{
    // A run with no units at all ends as NotFound.
    if (units.isEmpty())
        return ExitCode::NotFound;
    int stopped = 0;
    bool available = false;
    for (const UnitSummary& unit : units) {
        if (stoppedBySignal(unit.exitCode)) {
            // Only the first stopped unit's code is kept. With SIGINT on one unit and SIGTERM on a
            // later one, the run reports SIGINT's code.
            stopped = stopped ? stopped : unit.exitCode;
        } else if (unit.exitCode == ExitCode::UpdateAvailable) {
            available = true;
        } else if (unit.exitCode != ExitCode::Ok || !unit.ended) {
            // Any other code, or a unit that never ended, fails the whole run at once, overriding
            // both stopped and available. For example, [Ok, interruptedBy(2), UpdateAvailable]
            // gives interruptedBy(2), but [UpdateAvailable, UpdateFailed] gives UpdateFailed.
            return ExitCode::UpdateFailed;
        }
    }
    if (stopped)
        return stopped;
    // Available is reported only if no unit failed or was stopped.
    return available ? ExitCode::UpdateAvailable : ExitCode::Ok;
}

void printUnitsTable(std::FILE* out, const QList<UnitSummary>& units)
{
    struct Row {
        QString location, serial, versions, result, time;
    };
    const auto heading = [](const char* source) { return QCoreApplication::translate("CommandLine", source); };
    // The heading row is the table's first row, so it is measured and padded along with the units'
    // rows.
    QList<Row> rows{{heading(QT_TRANSLATE_NOOP("CommandLine", "LOCATION")),
                     heading(QT_TRANSLATE_NOOP("CommandLine", "SERIAL")),
                     heading(QT_TRANSLATE_NOOP("CommandLine", "VERSIONS")),
                     heading(QT_TRANSLATE_NOOP("CommandLine", "RESULT")), heading(QT_TRANSLATE_NOOP("CommandLine", "TIME"))}};
    // The result comes last: a failure's message is long, and the other columns stay together.
    for (const UnitSummary& u : units) {
        const QString before = shownVersions(u.before);
        // Versions read after the restart follow an arrow, as in "1.0 1.1 -> 1.2 1.2". If the
        // versions were not read again, only the before list is shown.
        const QString versions = u.after.isEmpty() ? before : before + QStringLiteral(" -> ") + shownVersions(u.after);
        rows.append({shownDeviceText(u.location), u.serial.isEmpty() ? QStringLiteral("-") : shownDeviceText(u.serial),
                     versions, shownUnitResultText(u), shownSeconds(u.elapsedMs)});
    }
    // In cells, not characters: CJK headings take two each.
    int widths[4] = {0, 0, 0, 0};
    // Only four columns are measured. The result column is last and is never padded, so a long
    // failure message does not widen the others.
    for (const Row& r : rows) {
        widths[0] = std::max(widths[0], textColumns(r.location));
        widths[1] = std::max(widths[1], textColumns(r.serial));
        widths[2] = std::max(widths[2], textColumns(r.versions));
        widths[3] = std::max(widths[3], textColumns(r.time));
    }
    for (const Row& r : rows) {
        // The time is right-aligned by left-padding it to the widest time, heading included.
        const QString time = QString(std::max(0, widths[3] - textColumns(r.time)), QLatin1Char(' ')) + r.time;
        const QString line = QStringLiteral("%1  %2  %3  %4  %5")
                                 .arg(paddedText(r.location, widths[0]), paddedText(r.serial, widths[1]),
                                      paddedText(r.versions, widths[2]), time, r.result);
        // The line is escaped as a whole and converted to the local 8-bit encoding just before
        // writing.
        std::fprintf(out, "%s\n", shownOutputText(line).toLocal8Bit().constData());
    }
    std::fflush(out);
}

QJsonObject unitsSummaryEvent(const QList<UnitSummary>& units, int exitCode)
{
    QJsonArray list;
    for (const UnitSummary& u : units) {
        // Each unit keeps its raw fields, and its "result" is the English word of the table.
        list.append(QJsonObject{
            {QStringLiteral("location"), u.location},
            {QStringLiteral("serial"), u.serial},
            {QStringLiteral("before"), QJsonArray::fromStringList(u.before)},
            {QStringLiteral("after"), QJsonArray::fromStringList(u.after)},
            {QStringLiteral("exitCode"), u.exitCode},
            {QStringLiteral("outcome"), u.kind},
            {QStringLiteral("message"), u.message},
            {QStringLiteral("result"), unitResultText(u)},
            {QStringLiteral("ms"), u.elapsedMs},
        });
    }
    return {{QStringLiteral("event"), QStringLiteral("summary")},
            {QStringLiteral("exitCode"), exitCode},
            {QStringLiteral("units"), list}};
}
