/*
 * Writes a run's events as JSON lines. Each Reporter call builds one QJsonObject whose "event"
 * field names the call. emitObject turns it into one compact line on out, escapes the control
 * characters Qt leaves as they are, and flushes at once. Texts that carry an identifier are
 * written in English with an extra "id" field. EventReplay reads these same keys back, so names
 * and value types must match on both sides.
 */
#include "cli/JsonReporter.h"

#include "cli/ProgressFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject progressObject(const char* event, const ProgressSample& s)
{
    // percent is worked out here by progressPercent and is not read back by EventReplay.
    // bytesPerSecond is rounded to a whole number, so 1234.6 gives 1235.
    return QJsonObject{
        {QStringLiteral("event"), QLatin1String(event)},
        {QStringLiteral("value"), s.value},
        {QStringLiteral("total"), s.total},
        {QStringLiteral("percent"), progressPercent(s.value, s.total)},
        {QStringLiteral("area"), s.area},
        {QStringLiteral("sector"), s.sector},
        {QStringLiteral("sectors"), s.sectors},
        {QStringLiteral("block"), s.block},
        {QStringLiteral("blocks"), s.blocks},
        {QStringLiteral("bytes"), s.bytes},
        {QStringLiteral("bytesPerSecond"), qRound64(s.bytesPerSecond)},
    };
}

// Qt escapes the C0 controls but writes DEL and the C1 controls (U+0080 to U+009F, two bytes
// C2 80 to C2 9F) as they are; a terminal showing the output must not see them either. The
// \u escapes are the same JSON. Both can only occur inside strings.
QByteArray withControlsEscaped(const QByteArray& json)
{
    QByteArray out;
    out.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i) {
        const uchar b = uchar(json[i]);
        const uchar next = i + 1 < json.size() ? uchar(json[i + 1]) : 0;
        if (b == 0x7F) {
            out += "\\u007f";
        } else if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += "\\u00" + QByteArray::number(next, 16);
            ++i;
        } else {
            out += char(b);
        }
    }
    return out;
}

} // namespace

JsonReporter::JsonReporter(std::FILE* o)
    : out(o)
{
}

void JsonReporter::emitObject(const QJsonObject& object)
{
    const QByteArray line = withControlsEscaped(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // One event per line, flushed so that a program reading the output sees each event as it
    // happens.
    std::fwrite(line.constData(), 1, size_t(line.size()), out);
    std::fputc('\n', out);
    std::fflush(out);
}

void JsonReporter::versions(VersionStage stage, const QList<AreaRow>& rows)
{
    QJsonArray areas;
    for (const AreaRow& row : rows) {
        areas.append(QJsonObject{
            {QStringLiteral("area"), row.area},
            {QStringLiteral("device"), row.reported ? QJsonValue(row.deviceVersion) : QJsonValue()},
            {QStringLiteral("image"), row.inImage ? QJsonValue(row.imageVersion) : QJsonValue()},
            {QStringLiteral("write"), row.toWrite},
        });
    }
    emitObject({{QStringLiteral("event"), QStringLiteral("versions")},
                {QStringLiteral("stage"), stage == VersionStage::Device ? QStringLiteral("device")
                                                                       : QStringLiteral("updated")},
                {QStringLiteral("areas"), areas}});
}

void JsonReporter::status(const QString& text)
{
    // Goes through the UserText overload, so both forms of status write the same kind of object.
    status(UserText(text));
}

// Machines read the English text, and the identifier whatever the wording.
void JsonReporter::status(const UserText& text)
{
    QJsonObject object{{QStringLiteral("event"), QStringLiteral("status")}, {QStringLiteral("text"), text.english()}};
    // The id is written only when it is set; EventReplay reads a missing id as an empty string.
    if (!text.id().isEmpty())
        object.insert(QStringLiteral("id"), text.id());
    emitObject(object);
}

void JsonReporter::areaState(const QString& area, AreaState state)
{
    emitObject({{QStringLiteral("event"), QStringLiteral("area")},
                {QStringLiteral("area"), area},
                {QStringLiteral("state"),
                 state == AreaState::Updating ? QStringLiteral("updating") : QStringLiteral("updated")}});
}

void JsonReporter::progress(const ProgressSample& sample)
{
    // With sector-only progress, progress samples are dropped and only sectorWritten writes.
    if (sectorProgressOnly)
        return;
    emitObject(progressObject("progress", sample));
}

void JsonReporter::sectorWritten(const ProgressSample& sample)
{
    emitObject(progressObject("sector", sample));
}

void JsonReporter::notice(const QString& text)
{
    notice(UserText(text));
}

void JsonReporter::notice(const UserText& text)
{
    QJsonObject object{{QStringLiteral("event"), QStringLiteral("notice")}, {QStringLiteral("text"), text.english()}};
    if (!text.id().isEmpty())
        object.insert(QStringLiteral("id"), text.id());
    emitObject(object);
}

void JsonReporter::result(const Outcome& outcome)
{
    // message and detail are always written, even when empty, while the id is written only when it
    // is set; outcomeOf reads them back by these keys.
    QJsonObject object{{QStringLiteral("event"), QStringLiteral("result")},
                       {QStringLiteral("exitCode"), outcome.exitCode},
                       {QStringLiteral("outcome"), outcome.kind},
                       {QStringLiteral("message"), outcome.message},
                       {QStringLiteral("detail"), outcome.detail}};
    if (!outcome.id.isEmpty())
        object.insert(QStringLiteral("id"), outcome.id);
    emitObject(object);
}

void JsonReporter::runLog(const QString& path)
{
    // The path of the run's log, read back by EventReplay as the "path" field.
    emitObject({{QStringLiteral("event"), QStringLiteral("log")}, {QStringLiteral("path"), path}});
}
