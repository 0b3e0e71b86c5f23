/*
 * Turns a JSON image description into an ImageDescription, checking it as it goes and stopping at
 * the first problem. parseImageDescription checks the root object and passes each area to
 * readArea. readArea passes each sector to readSector, which calls readData to load a file or
 * generate seeded firmware for the sector's bytes. Every step shares one Reader. Its fail writes a
 * message prefixed with a location such as areas[1].sectors[0].size and returns false, so callers
 * can return its result directly. The result is built in a local and moved into the caller's
 * description only when everything succeeds, so a failed parse leaves it untouched.
 */
#include "tools/ImageDescriptionJson.h"

#include "tools/FirmwareGenerator.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

// Collects the first error with the place it occurred ("areas[1].sectors[0].size: ...").
class Reader {
public:
    // A null error pointer is allowed; failures then still return false but record no message.
    explicit Reader(QString* error)
        : m_error(error)
    {
    }

    bool fail(const QString& where, const QString& what)
    {
        // Each call overwrites the message. It stays the first error only because every caller
        // returns at once on false, so no second fail runs in one parse.
        if (m_error)
            *m_error = where.isEmpty() ? what : where + QStringLiteral(": ") + what;
        return false;
    }

    // Rejects any key not in the list and names the first unknown one met while iterating. Listed
    // keys that are absent are left to the field readers.
    bool onlyKeys(const QJsonObject& o, const QString& where, std::initializer_list<const char*> allowed)
    {
        QSet<QString> known;
        for (const char* k : allowed)
            known.insert(QLatin1String(k));
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!known.contains(it.key()))
                return fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
        }
        return true;
    }

    bool integer(const QJsonObject& o, const QString& where, const char* key, double max, bool required,
                 double* value)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        const QString at = where + QLatin1Char('.') + QLatin1String(key);
        // An absent optional key returns true without touching value, so the caller's earlier
        // value acts as the default.
        if (v.isUndefined()) {
            if (required)
                return fail(at, QStringLiteral("missing"));
            return true;
        }
        const double d = v.toDouble(-1);
        // Rejects non-numbers, negatives, fractions and values past max: with max 65535, the
        // values 2.5, -1 and 65536 fail, while 0 and 65535 pass.
        if (!v.isDouble() || d < 0 || d > max || std::floor(d) != d)
            return fail(at, QStringLiteral("must be a whole number from 0 to %1").arg(max, 0, 'f', 0));
        *value = d;
        return true;
    }

    template <typename T>
    bool field(const QJsonObject& o, const QString& where, const char* key, bool required, T* value)
    {
        // Seeding d with the current value keeps the struct default (reserved1 of 0, say) when an
        // optional key is absent. The limit comes from T, so it is 255 for quint8 and 65535 for
        // quint16.
        double d = static_cast<double>(*value);
        if (!integer(o, where, key, static_cast<double>(std::numeric_limits<T>::max()), required, &d))
            return false;
        *value = static_cast<T>(d);
        return true;
    }

    bool text(const QJsonObject& o, const QString& where, const char* key, bool required, QByteArray* value)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        const QString at = where + QLatin1Char('.') + QLatin1String(key);
        if (v.isUndefined()) {
            if (required)
                return fail(at, QStringLiteral("missing"));
            return true;
        }
        if (!v.isString())
            return fail(at, QStringLiteral("must be a string"));
        const QString s = v.toString();
        for (const QChar c : s) {
            // Every character must map to one Latin-1 byte so that toLatin1 below is exact. NUL is
            // refused as well, since the writer pads the fixed-width fields with it.
            if (c.unicode() > 0xFF || c.unicode() == 0)
                return fail(at, QStringLiteral("\"%1\" has a character outside Latin-1 or a NUL").arg(s));
        }
        *value = s.toLatin1();
        return true;
    }

private:
    QString* m_error;
};

bool readData(Reader& r, const QJsonObject& sector, const QString& where, const QDir& baseDir, QByteArray* data)
{
    const QJsonValue v = sector.value(QLatin1String("data"));
    const QString at = where + QStringLiteral(".data");
    // -1 marks size as absent, because integer leaves the value unchanged when the optional key is
    // missing, and any size that is given is 0 or more.
    double size = -1;
    if (!r.integer(sector, where, "size", std::numeric_limits<qint32>::max(), false, &size))
        return false;

    QString file;
    if (v.isString()) {
        file = v.toString();
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        if (!r.onlyKeys(o, at, {"seed", "file"}))
            return false;
        // Having both keys or neither gives equal results, so both cases are refused.
        if (o.contains(QLatin1String("seed")) == o.contains(QLatin1String("file")))
            return r.fail(at, QStringLiteral("needs exactly one of \"seed\" and \"file\""));
        if (o.contains(QLatin1String("file"))) {
            if (!o.value(QLatin1String("file")).isString())
                return r.fail(at + QStringLiteral(".file"), QStringLiteral("must be a string"));
            file = o.value(QLatin1String("file")).toString();
        } else {
            double seed = 0;
            // 2^53: the largest whole number a JSON reader keeps exactly.
            if (!r.integer(o, at, "seed", 9007199254740992.0, true, &seed))
                return false;
            // A seed alone does not fix the length, so size is required here, while a file may
            // omit it.
            if (size < 0)
                return r.fail(where + QStringLiteral(".size"), QStringLiteral("missing (needed with a seed)"));
            *data = generateFirmware(static_cast<quint64>(seed), static_cast<qint64>(size));
            return true;
        }
    } else {
        return r.fail(at, QStringLiteral("missing (a file path or {\"seed\": n})"));
    }

    // Relative paths resolve against baseDir, which is the description's own directory when read
    // through readImageDescription; absolute paths are used as they are.
    const QString path = baseDir.absoluteFilePath(file);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return r.fail(at, QStringLiteral("cannot open %1: %2").arg(path, f.errorString()));
    *data = f.readAll();
    // readAll reports no failure on its own, so the device error is checked afterwards.
    if (f.error() != QFileDevice::NoError)
        return r.fail(at, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    // With a file, size is only a cross-check: a 16384-byte file with size 16000 fails, and with
    // size omitted the file is taken at whatever length it has.
    if (size >= 0 && data->size() != static_cast<qint64>(size))
        return r.fail(at, QStringLiteral("%1 holds %2 bytes but size says %3")
                              .arg(path)
                              .arg(data->size())
                              .arg(static_cast<qint64>(size)));
    return true;
}

bool readSector(Reader& r, const QJsonValue& v, const QString& where, const QDir& baseDir, SectorDescription* s)
{
    if (!v.isObject())
        return r.fail(where, QStringLiteral("must be an object"));
    const QJsonObject o = v.toObject();
    // size and data are allowed here but read by readData. number, eraseTime and writeTime are
    // required and must each fit 16 bits.
    if (!r.onlyKeys(o, where, {"number", "eraseTime", "writeTime", "size", "data", "checksum"})
        || !r.field(o, where, "number", true, &s->number) || !r.field(o, where, "eraseTime", true, &s->eraseTime)
        || !r.field(o, where, "writeTime", true, &s->writeTime))
        return false;
    // The checksum override is set only when the key is present. Otherwise it stays empty and the
    // writer stores the checksum computed from the data.
    if (o.contains(QLatin1String("checksum"))) {
        quint8 checksum = 0;
        if (!r.field(o, where, "checksum", true, &checksum))
            return false;
        s->checksum = checksum;
    }
    return readData(r, o, where, baseDir, &s->data);
}

bool readArea(Reader& r, const QJsonValue& v, const QString& where, const QDir& baseDir, AreaDescription* a)
{
    if (!v.isObject())
        return r.fail(where, QStringLiteral("must be an object"));
    const QJsonObject o = v.toObject();
    // model, name, version and blockSize are required; reservedText, reserved1 and reserved2 keep
    // the AreaDescription defaults when absent.
    if (!r.onlyKeys(o, where,
                    {"model", "name", "version", "blockSize", "reserved1", "reservedText", "reserved2", "sectors"})
        || !r.text(o, where, "model", true, &a->modelName) || !r.text(o, where, "name", true, &a->areaName)
        || !r.text(o, where, "version", true, &a->version) || !r.text(o, where, "reservedText", false, &a->reservedText)
        || !r.field(o, where, "blockSize", true, &a->blockSize) || !r.field(o, where, "reserved1", false, &a->reserved1)
        || !r.field(o, where, "reserved2", false, &a->reserved2))
        return false;
    const QJsonValue sectors = o.value(QLatin1String("sectors"));
    // sectors is required but may be an empty array.
    if (!sectors.isArray())
        return r.fail(where + QStringLiteral(".sectors"), QStringLiteral("must be an array"));
    const QJsonArray list = sectors.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        SectorDescription s;
        // Each index goes into the location text, so an error reads like areas[0].sectors[3].data:
        // followed by the reason.
        if (!readSector(r, list.at(i), where + QStringLiteral(".sectors[%1]").arg(i), baseDir, &s))
            return false;
        a->sectors.push_back(std::move(s));
    }
    return true;
}

} // namespace

bool parseImageDescription(const QByteArray& json, const QDir& baseDir, ImageDescription* description,
                           QString* error)
{
    Reader r(error);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Syntax errors report the byte offset Qt gives and carry no location, since no field has been
    // reached yet.
    if (parseError.error != QJsonParseError::NoError)
        return r.fail(QString(), QStringLiteral("not valid JSON at offset %1: %2")
                                     .arg(parseError.offset)
                                     .arg(parseError.errorString()));
    if (!doc.isObject())
        return r.fail(QString(), QStringLiteral("the description must be a JSON object"));
    const QJsonObject root = doc.object();
    ImageDescription result;
    // magic and formatVersion are optional; the defaults from ImageDescription stand when they are
    // absent.
    if (!r.onlyKeys(root, QString(), {"magic", "formatVersion", "areas"})
        || !r.text(root, QString(), "magic", false, &result.magic)
        || !r.text(root, QString(), "formatVersion", false, &result.formatVersion))
        return false;
    const QJsonValue areas = root.value(QLatin1String("areas"));
    if (!areas.isArray())
        return r.fail(QStringLiteral("areas"), QStringLiteral("must be an array"));
    const QJsonArray list = areas.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        AreaDescription a;
        if (!readArea(r, list.at(i), QStringLiteral("areas[%1]").arg(i), baseDir, &a))
            return false;
        result.areas.push_back(std::move(a));
    }
    *description = std::move(result);
    return true;
}

bool readImageDescription(const QString& path, ImageDescription* description, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray json = f.readAll();
    QString detail;
    // Data paths are taken relative to the description file's directory, and any parse error is
    // prefixed with the description's path.
    if (!parseImageDescription(json, QFileInfo(path).absoluteDir(), description, &detail)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, detail);
        return false;
    }
    return true;
}
