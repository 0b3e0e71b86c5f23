#include "drivers/sim/SimDeviceState.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

constexpr const char* kFormatName = "kx40t-virtual-device-state";
constexpr int kFormatVersion = 1;

QString describe(const QString& path, const QString& why)
{
    return QStringLiteral("KX40T_SIM_STATE: \"%1\" is damaged: %2").arg(path, why);
}

} // namespace

SimDeviceState SimDeviceState::fresh(const SimSettings& settings)
{
    SimDeviceState s;
    for (const QByteArray& name : settings.areas)
        s.areas.push_back({name, settings.initialVersion});
    return s;
}

int SimDeviceState::indexOfArea(const QByteArray& name) const
{
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i].name == name)
            return int(i);
    return -1;
}

bool loadSimState(const QString& path, SimDeviceState* state, bool* exists, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = describe(path, why);
        return false;
    };
    QFile file(path);
    *exists = file.exists();
    if (!*exists)
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("KX40T_SIM_STATE: cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (doc.isNull())
        return fail(QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset));
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormatName))
        return fail(QStringLiteral("not a virtual KX40T state"));
    if (root.value(QLatin1String("formatVersion")).toInt(-1) != kFormatVersion)
        return fail(QStringLiteral("unknown format version"));

    SimDeviceState s;
    const QString mode = root.value(QLatin1String("mode")).toString();
    if (mode == QLatin1String("normal"))
        s.mode = SimDeviceState::Mode::Normal;
    else if (mode == QLatin1String("update"))
        s.mode = SimDeviceState::Mode::Update;
    else
        return fail(QStringLiteral("mode must be \"normal\" or \"update\""));

    const QJsonValue areas = root.value(QLatin1String("areas"));
    if (!areas.isArray() || areas.toArray().isEmpty())
        return fail(QStringLiteral("no areas"));
    for (const QJsonValue& v : areas.toArray()) {
        const QJsonObject a = v.toObject();
        const QJsonValue name = a.value(QLatin1String("name"));
        const QJsonValue version = a.value(QLatin1String("version"));
        if (!name.isString() || !version.isString())
            return fail(QStringLiteral("an area lacks its name or version"));
        SimAreaState area{name.toString().toLatin1(), version.toString().toLatin1()};
        if (area.name.isEmpty() || area.name.size() > 8 || area.version.size() > 8 || area.name.contains('\0')
            || area.version.contains('\0') || s.indexOfArea(area.name) >= 0)
            return fail(QStringLiteral("area \"%1\" has a bad name or version").arg(name.toString()));
        s.areas.push_back(area);
    }

    const QJsonValue flash = root.value(QLatin1String("flash"));
    if (!flash.isArray())
        return fail(QStringLiteral("no flash"));
    for (const QJsonValue& v : flash.toArray()) {
        const QJsonObject f = v.toObject();
        const int sector = f.value(QLatin1String("sector")).toInt(-1);
        const QJsonValue data = f.value(QLatin1String("data"));
        if (sector < 0 || sector > 0xFFFF || !data.isString())
            return fail(QStringLiteral("a flash sector lacks its number or data"));
        const auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(QStringLiteral("the data of sector %1 is not base64").arg(sector));
        if (!s.flash.emplace(quint16(sector), *decoded).second)
            return fail(QStringLiteral("sector %1 appears twice").arg(sector));
    }
    *state = std::move(s);
    return true;
}

bool saveSimState(const QString& path, const SimDeviceState& state, QString* error)
{
    QJsonObject root;
    root.insert(QLatin1String("format"), QLatin1String(kFormatName));
    root.insert(QLatin1String("formatVersion"), kFormatVersion);
    root.insert(QLatin1String("mode"), state.mode == SimDeviceState::Mode::Update ? QLatin1String("update")
                                                                                 : QLatin1String("normal"));
    QJsonArray areas;
    for (const SimAreaState& a : state.areas) {
        QJsonObject o;
        o.insert(QLatin1String("name"), QString::fromLatin1(a.name));
        o.insert(QLatin1String("version"), QString::fromLatin1(a.version));
        areas.append(o);
    }
    root.insert(QLatin1String("areas"), areas);
    QJsonArray flash;
    for (const auto& [sector, data] : state.flash) {
        QJsonObject o;
        o.insert(QLatin1String("sector"), int(sector));
        o.insert(QLatin1String("data"), QString::fromLatin1(data.toBase64()));
        flash.append(o);
    }
    root.insert(QLatin1String("flash"), flash);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0
        || !file.commit()) {
        if (error)
            *error = QStringLiteral("KX40T_SIM_STATE: cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
