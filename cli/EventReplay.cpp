/*
 * Rebuilds Reporter calls from the JSON events a unit's run wrote, so each child run can be shown
 * through another reporter. replayEvent picks the call by the object's "event" field, and the
 * helpers read fields by key. A missing or mistyped field becomes an empty string, zero or false,
 * so a short object still makes a call. Texts that carry an identifier reach the reporter both in
 * English and in the wording shownEventText finds for that identifier.
 */
#include "cli/EventReplay.h"

#include "cli/EventText.h"

#include <QJsonArray>

namespace {

// A missing key or a value that is not a string gives an empty string.
QString text(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

// A missing key or a value that is not a whole number gives 0.
int number(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toInt();
}

ProgressSample sampleOf(const QJsonObject& o)
{
    ProgressSample s;
    s.value = number(o, "value");
    s.total = number(o, "total");
    s.area = text(o, "area");
    s.sector = number(o, "sector");
    s.sectors = number(o, "sectors");
    s.block = number(o, "block");
    s.blocks = number(o, "blocks");
    // bytes is read as a double and cut to qint64, so a value of 1500.0 gives 1500.
    s.bytes = qint64(o.value(QLatin1String("bytes")).toDouble());
    s.bytesPerSecond = o.value(QLatin1String("bytesPerSecond")).toDouble();
    return s;
}

QList<AreaRow> rowsOf(const QJsonArray& areas)
{
    QList<AreaRow> rows;
    for (const QJsonValue& value : areas) {
        const QJsonObject a = value.toObject();
        AreaRow row;
        row.area = text(a, "area");
        // JsonReporter writes null for a version not reported or not in the image, so being a
        // string is what sets reported and inImage; the version text is empty then.
        row.reported = a.value(QLatin1String("device")).isString();
        row.deviceVersion = text(a, "device");
        row.inImage = a.value(QLatin1String("image")).isString();
        row.imageVersion = text(a, "image");
        row.toWrite = a.value(QLatin1String("write")).toBool();
        rows.append(row);
    }
    return rows;
}

// The English text of an event, and the form people read: found by the event's identifier.
UserText bothForms(const QJsonObject& o, const char* key)
{
    const QString id = text(o, "id");
    return UserText::inBothForms(text(o, key), shownEventText(id, text(o, key)), id);
}

} // namespace

Outcome outcomeOf(const QJsonObject& o)
{
    // The fields follow Outcome's declared order: exit code, kind, message, detail, id.
    Outcome outcome{number(o, "exitCode"), text(o, "outcome"), text(o, "message"), text(o, "detail"), text(o, "id")};
    outcome.shownMessage = shownEventText(outcome.id, outcome.message);
    // The detail is looked up without an identifier, as the ending details in CliTexts have none.
    outcome.shownDetail = shownEventText(QString(), outcome.detail);
    return outcome;
}

bool replayEvent(const QJsonObject& o, Reporter& reporter)
{
    const QString event = text(o, "event");
    if (event == QLatin1String("versions")) {
        // Any stage other than "updated", a missing one included, is taken as the device's
        // versions.
        const VersionStage stage =
            text(o, "stage") == QLatin1String("updated") ? VersionStage::Updated : VersionStage::Device;
        reporter.versions(stage, rowsOf(o.value(QLatin1String("areas")).toArray()));
    } else if (event == QLatin1String("status")) {
        reporter.status(bothForms(o, "text"));
    } else if (event == QLatin1String("area")) {
        // Any state other than "updated" is taken as Updating.
        reporter.areaState(text(o, "area"),
                           text(o, "state") == QLatin1String("updated") ? AreaState::Updated : AreaState::Updating);
    } else if (event == QLatin1String("progress")) {
        reporter.progress(sampleOf(o));
    } else if (event == QLatin1String("sector")) {
        reporter.sectorWritten(sampleOf(o));
    } else if (event == QLatin1String("notice")) {
        reporter.notice(bothForms(o, "text"));
    } else if (event == QLatin1String("result")) {
        reporter.result(outcomeOf(o));
    } else if (event == QLatin1String("log")) {
        reporter.runLog(text(o, "path"));
    } else {
        // An unknown event name makes no call, and the false return lets the caller tell it apart.
        return false;
    }
    return true;
}
