#include "cli/JsonReporter.h"

#include "cli/ProgressFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject progressObject(const char* event, const ProgressSample& s)
{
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

} // namespace

JsonReporter::JsonReporter(std::FILE* o)
    : out(o)
{
}

void JsonReporter::emitObject(const QJsonObject& object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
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
    emitObject({{QStringLiteral("event"), QStringLiteral("status")}, {QStringLiteral("text"), text}});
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
    emitObject(progressObject("progress", sample));
}

void JsonReporter::sectorWritten(const ProgressSample& sample)
{
    emitObject(progressObject("sector", sample));
}

void JsonReporter::notice(const QString& text)
{
    emitObject({{QStringLiteral("event"), QStringLiteral("notice")}, {QStringLiteral("text"), text}});
}

void JsonReporter::result(const Outcome& outcome)
{
    emitObject({{QStringLiteral("event"), QStringLiteral("result")},
                {QStringLiteral("exitCode"), outcome.exitCode},
                {QStringLiteral("outcome"), outcome.kind},
                {QStringLiteral("message"), outcome.message},
                {QStringLiteral("detail"), outcome.detail}});
}

void JsonReporter::runLog(const QString& path)
{
    emitObject({{QStringLiteral("event"), QStringLiteral("log")}, {QStringLiteral("path"), path}});
}
