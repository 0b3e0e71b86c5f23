// Where device text goes out: the text and JSON reporters and the --list table, given arbitrary
// area names, versions, serial numbers and lines that quote them. No control byte may reach the
// output (C0 but the line feed, DEL, C1), the JSON must read back to the very texts given, and
// the listing must be printable ASCII.
#include "cli/DeviceListing.h"
#include "cli/JsonReporter.h"
#include "cli/TextReporter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Fields are separated by 0xFF; the first byte of the input chooses how each is read, so that
// every code point (C1 controls, lone surrogates) can come in.
QStringList fields(const std::uint8_t* data, std::size_t size)
{
    QStringList out;
    if (size == 0)
        return out;
    const int how = data[0] % 3;
    std::size_t start = 1;
    for (std::size_t i = 1; i <= size; ++i) {
        if (i < size && data[i] != 0xFF)
            continue;
        const char* p = reinterpret_cast<const char*>(data + start);
        const qsizetype n = qsizetype(i - start);
        if (how == 0)
            out << QString::fromUtf8(p, n);
        else if (how == 1)
            out << QString::fromLatin1(p, n);
        else
            out << QString(reinterpret_cast<const QChar*>(p), n / 2);  // UTF-16 units as they come
        start = i + 1;
    }
    return out;
}

// An output stream in memory; drain() closes it and hands over what was written.
struct Scratch {
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* stream = nullptr;

    Scratch()
        : stream(open_memstream(&buffer, &length))
    {
        if (stream == nullptr)
            std::abort();
    }
    ~Scratch()
    {
        if (stream != nullptr)
            std::fclose(stream);
        std::free(buffer);
    }
    QByteArray drain()
    {
        std::fclose(stream);
        stream = nullptr;
        return QByteArray(buffer, qsizetype(length));
    }
};

void checkNoControl(const QByteArray& output)
{
    for (qsizetype i = 0; i < output.size(); ++i) {
        const auto b = uchar(output[i]);
        if ((b < 0x20 && b != '\n') || b == 0x7F)
            std::abort();
        if (b == 0xC2 && i + 1 < output.size() && uchar(output[i + 1]) >= 0x80 && uchar(output[i + 1]) <= 0x9F)
            std::abort();
    }
}

// The terminal form rewrites its progress line with a carriage return and "erase to the end of
// the line"; those are its own, every other control is not.
QByteArray withoutOwnProgressControls(QByteArray output)
{
    output.replace("\x1b[K", "");
    output.replace('\r', "");
    return output;
}

void drive(Reporter& reporter, const QStringList& f)
{
    const auto at = [&f](int i) { return f.isEmpty() ? QString() : f.at(i % f.size()); };
    QList<AreaRow> rows;
    for (int i = 0; i < f.size() && i < 8; ++i)
        rows.append(AreaRow{at(i), i % 3 != 0, at(i + 1), i % 2 == 0, at(i + 2), i % 4 == 1});
    reporter.versions(VersionStage::Device, rows);
    reporter.status(at(3));
    reporter.areaState(at(4), AreaState::Updating);
    ProgressSample sample;
    sample.value = 3;
    sample.total = 8;
    sample.area = at(5);
    sample.sectors = 2;
    sample.blocks = 4;
    reporter.progress(sample);
    reporter.sectorWritten(sample);
    reporter.areaState(at(4), AreaState::Updated);
    reporter.notice(at(6));
    reporter.versions(VersionStage::Updated, rows);
    reporter.result(Outcome{1, QStringLiteral("failed"), at(7), QStringLiteral("after the restart: ") + at(8)});
}

void checkJson(const QByteArray& output, const QStringList& f)
{
    checkNoControl(output);
    const QList<QByteArray> lines = output.split('\n');
    bool seenVersions = false;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        if (error.error != QJsonParseError::NoError)
            std::abort();
        if (seenVersions || object.value(QLatin1String("event")).toString() != QLatin1String("versions"))
            continue;
        seenVersions = true;
        const QJsonArray areas = object.value(QLatin1String("areas")).toArray();
        for (int i = 0; i < areas.size(); ++i) {
            const QString given = f.at(i % f.size());
            // Only text that survives a UTF-8 round trip (no lone surrogate) can read back the same.
            if (QString::fromUtf8(given.toUtf8()) != given)
                continue;
            if (areas.at(i).toObject().value(QLatin1String("area")).toString() != given)
                std::abort();
        }
    }
    if (!seenVersions)
        std::abort();
}

void checkListing(const QByteArray& output)
{
    for (char c : output) {
        if (c != '\n' && (uchar(c) < 0x20 || uchar(c) > 0x7E))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList f = fields(data, size);
    if (f.isEmpty())
        return 0;

    for (bool terminal : {false, true}) {
        Scratch out;
        {
            TextReporter reporter(out.stream, out.stream, terminal);
            drive(reporter, f);
        }
        const QByteArray output = out.drain();
        checkNoControl(terminal ? withoutOwnProgressControls(output) : output);
    }

    Scratch json;
    {
        JsonReporter reporter(json.stream);
        drive(reporter, f);
    }
    checkJson(json.drain(), f);

    QList<FoundDevice> devices;
    for (int i = 0; i < f.size() && i < 4; ++i) {
        FoundDevice d;
        d.location = f.at(i);
        d.address = i;
        d.speed = f.at((i + 1) % f.size());
        d.serial = f.at((i + 2) % f.size());
        d.mayOpen = i % 2 == 0;
        devices.append(d);
    }
    Scratch listing;
    printDeviceTable(listing.stream, devices);
    checkListing(listing.drain());
    return 0;
}
