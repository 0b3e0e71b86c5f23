#include "cli/UnitsSummary.h"

#include "cli/ExitCode.h"
#include "messages/DeviceText.h"

#include <QJsonArray>

#include <algorithm>

namespace {

bool stoppedBySignal(int exitCode)
{
    return exitCode == ExitCode::interruptedBy(2) || exitCode == ExitCode::interruptedBy(15);
}

QStringList versionsOf(const QJsonArray& areas)
{
    QStringList versions;
    for (const QJsonValue& value : areas) {
        const QJsonValue device = value.toObject().value(QLatin1String("device"));
        if (!device.isString())
            continue;  // an area only the image has
        const QString version = device.toString();
        versions.append(version.isEmpty() ? QStringLiteral("(none)") : version);
    }
    return versions;
}

QString shownVersions(const QStringList& versions)
{
    if (versions.isEmpty())
        return QStringLiteral("-");
    QStringList shown;
    for (const QString& v : versions)
        shown.append(shownDeviceText(v));
    return shown.join(QLatin1Char(' '));
}

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

} // namespace

void noteUnitEvent(UnitSummary* unit, const QJsonObject& event)
{
    const QString name = event.value(QLatin1String("event")).toString();
    if (name == QLatin1String("versions")) {
        const QStringList versions = versionsOf(event.value(QLatin1String("areas")).toArray());
        if (event.value(QLatin1String("stage")).toString() == QLatin1String("updated"))
            unit->after = versions;
        else
            unit->before = versions;
    } else if (name == QLatin1String("result")) {
        unit->exitCode = event.value(QLatin1String("exitCode")).toInt(ExitCode::UpdateFailed);
        unit->kind = event.value(QLatin1String("outcome")).toString();
        unit->message = event.value(QLatin1String("message")).toString();
        if (unit->message.isEmpty() && unit->exitCode != ExitCode::Ok)
            unit->message = event.value(QLatin1String("detail")).toString();
    }
}

QString unitResultText(const UnitSummary& unit)
{
    if (!unit.ended)
        return QStringLiteral("running");
    if (unit.exitCode == ExitCode::Ok && unit.kind == QLatin1String("updated"))
        return QStringLiteral("updated");
    if (unit.exitCode == ExitCode::Ok && unit.kind == QLatin1String("current"))
        return QStringLiteral("current");
    if (unit.exitCode == ExitCode::UpdateAvailable) {
        // "Update available: BOOT, MAIN" as a word of the table
        QString text = oneLine(unit.message.isEmpty() ? QStringLiteral("update available") : unit.message);
        text[0] = text[0].toLower();
        return text;
    }
    if (stoppedBySignal(unit.exitCode))
        return QStringLiteral("stopped");
    const QString message = oneLine(unit.message);
    return message.isEmpty() ? QStringLiteral("failed") : QStringLiteral("failed: ") + message;
}

int unitsExitCode(const QList<UnitSummary>& units)
{
    if (units.isEmpty())
        return ExitCode::NotFound;
    int stopped = 0;
    bool available = false;
    for (const UnitSummary& unit : units) {
        if (stoppedBySignal(unit.exitCode)) {
            stopped = stopped ? stopped : unit.exitCode;
        } else if (unit.exitCode == ExitCode::UpdateAvailable) {
            available = true;
        } else if (unit.exitCode != ExitCode::Ok || !unit.ended) {
            return ExitCode::UpdateFailed;
        }
    }
    if (stopped)
        return stopped;
    return available ? ExitCode::UpdateAvailable : ExitCode::Ok;
}

void printUnitsTable(std::FILE* out, const QList<UnitSummary>& units)
{
    struct Row {
        QString location, serial, versions, result, time;
    };
    QList<Row> rows{{QStringLiteral("LOCATION"), QStringLiteral("SERIAL"), QStringLiteral("VERSIONS"),
                     QStringLiteral("RESULT"), QStringLiteral("TIME")}};
    // The result comes last: a failure's message is long, and the other columns stay together.
    for (const UnitSummary& u : units) {
        const QString before = shownVersions(u.before);
        const QString versions = u.after.isEmpty() ? before : before + QStringLiteral(" -> ") + shownVersions(u.after);
        rows.append({shownDeviceText(u.location), u.serial.isEmpty() ? QStringLiteral("-") : shownDeviceText(u.serial),
                     versions, unitResultText(u), QStringLiteral("%1 s").arg(double(u.elapsedMs) / 1000.0, 0, 'f', 1)});
    }
    int widths[4] = {0, 0, 0, 0};
    for (const Row& r : rows) {
        widths[0] = std::max(widths[0], int(r.location.size()));
        widths[1] = std::max(widths[1], int(r.serial.size()));
        widths[2] = std::max(widths[2], int(r.versions.size()));
        widths[3] = std::max(widths[3], int(r.time.size()));
    }
    for (const Row& r : rows) {
        const QString line = QStringLiteral("%1  %2  %3  %4  %5")
                                 .arg(r.location, -widths[0])
                                 .arg(r.serial, -widths[1])
                                 .arg(r.versions, -widths[2])
                                 .arg(r.time, widths[3])
                                 .arg(r.result);
        std::fprintf(out, "%s\n", shownOutputText(line).toLocal8Bit().constData());
    }
    std::fflush(out);
}

QJsonObject unitsSummaryEvent(const QList<UnitSummary>& units, int exitCode)
{
    QJsonArray list;
    for (const UnitSummary& u : units) {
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
