/*
 * Turns a HistoryRecord into one JSON object and back. Times go out as UTC ISO text with
 * milliseconds. error and failedRequest are written only for a failed run, and log only when it is
 * not empty. historyFromJson insists on valid start and end times, a known result, a device object
 * and areas and image arrays. It fills every other field from whatever is present, so a missing
 * one reads as empty, false or 0.
 */
#include "records/HistoryRecord.h"

#include <QJsonArray>

namespace {

QString isoUtc(const QDateTime& time)
{
    // Converted to UTC before formatting, so the text carries the Z marker and historyFromJson
    // reads back the same instant.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

// Exact, case-sensitive match against the four result words.
bool isKnownResult(const QString& result)
{
    return result == QLatin1String("updated") || result == QLatin1String("current")
           || result == QLatin1String("failed") || result == QLatin1String("stopped");
}

QJsonObject historyToJson(const HistoryRecord& r)
{
    QJsonArray areas;
    for (const AreaHistory& a : r.areas) {
        areas.append(QJsonObject{{QStringLiteral("area"), a.area},
                                 {QStringLiteral("before"), a.before},
                                 {QStringLiteral("after"), a.after},
                                 {QStringLiteral("written"), a.written}});
    }
    QJsonArray image;
    for (const ImageArea& a : r.image)
        image.append(QJsonObject{{QStringLiteral("area"), a.area}, {QStringLiteral("version"), a.version}});
    // durationMs becomes a JSON number, a double, which holds whole milliseconds exactly up to
    // 2^53.
    QJsonObject o{
        {QStringLiteral("start"), isoUtc(r.start)},
        {QStringLiteral("end"), isoUtc(r.end)},
        {QStringLiteral("program"), r.programVersion},
        {QStringLiteral("frontEnd"), r.frontEnd},
        {QStringLiteral("device"), QJsonObject{{QStringLiteral("location"), r.location},
                                               {QStringLiteral("serial"), r.serial},
                                               {QStringLiteral("model"), r.model}}},
        {QStringLiteral("areas"), areas},
        {QStringLiteral("image"), image},
        {QStringLiteral("result"), r.result},
        {QStringLiteral("durationMs"), r.durationMs},
        {QStringLiteral("sleepHeld"), r.sleepHeld},
    };
    if (r.result == QLatin1String("failed")) {
        o.insert(QStringLiteral("error"), r.error);
        o.insert(QStringLiteral("failedRequest"), r.failedRequest);
    }
    if (!r.log.isEmpty())
        o.insert(QStringLiteral("log"), r.log);
    return o;
}

bool historyFromJson(const QJsonObject& o, HistoryRecord* record, QString* why)
{
    // Sets *why only when a place for it was given, and returns false so each check can end with
    // return reject(...).
    const auto reject = [why](const char* text) {
        if (why)
            *why = QLatin1String(text);
        return false;
    };
    // Filled in a local copy, so *record is left untouched by every rejection.
    HistoryRecord r;
    // A missing or non-string start gives an empty string and so an invalid time, which rejects
    // the line.
    r.start = QDateTime::fromString(o.value(QLatin1String("start")).toString(), Qt::ISODateWithMs);
    r.end = QDateTime::fromString(o.value(QLatin1String("end")).toString(), Qt::ISODateWithMs);
    if (!r.start.isValid() || !r.end.isValid())
        return reject("no start or end time");
    r.result = o.value(QLatin1String("result")).toString();
    if (!isKnownResult(r.result))
        return reject("no known result");
    const QJsonValue device = o.value(QLatin1String("device"));
    const QJsonValue areas = o.value(QLatin1String("areas"));
    const QJsonValue image = o.value(QLatin1String("image"));
    if (!device.isObject() || !areas.isArray() || !image.isArray())
        return reject("no device, areas or image");
    r.start = r.start.toUTC();
    r.end = r.end.toUTC();
    r.programVersion = o.value(QLatin1String("program")).toString();
    r.frontEnd = o.value(QLatin1String("frontEnd")).toString();
    r.location = device.toObject().value(QLatin1String("location")).toString();
    r.serial = device.toObject().value(QLatin1String("serial")).toString();
    r.model = device.toObject().value(QLatin1String("model")).toString();
    // One entry that is not an object rejects the whole line; inside an object, missing members
    // become empty text or false.
    for (const QJsonValue& v : areas.toArray()) {
        if (!v.isObject())
            return reject("an area that is not an object");
        const QJsonObject a = v.toObject();
        r.areas.append({a.value(QLatin1String("area")).toString(), a.value(QLatin1String("before")).toString(),
                        a.value(QLatin1String("after")).toString(), a.value(QLatin1String("written")).toBool()});
    }
    for (const QJsonValue& v : image.toArray()) {
        if (!v.isObject())
            return reject("an image area that is not an object");
        const QJsonObject a = v.toObject();
        r.image.append({a.value(QLatin1String("area")).toString(), a.value(QLatin1String("version")).toString()});
    }
    r.error = o.value(QLatin1String("error")).toString();
    r.failedRequest = o.value(QLatin1String("failedRequest")).toString();
    // Read as a double and truncated; a missing or non-number value gives 0.
    r.durationMs = qint64(o.value(QLatin1String("durationMs")).toDouble());
    r.sleepHeld = o.value(QLatin1String("sleepHeld")).toBool();
    r.log = o.value(QLatin1String("log")).toString();
    *record = r;
    return true;
}
