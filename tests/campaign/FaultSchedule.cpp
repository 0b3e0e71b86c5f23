/*
 * Builds a reproducible random test case from a seed: a small update image of one or two areas and
 * a comma-separated device settings string with its faults. A single Draw is seeded once and
 * passed through drawArea, the device fault loop and drawBusFault, so the order of draws fixes the
 * result; adding, removing or reordering any draw changes every later choice for every seed. The
 * image is drawn first because its block count bounds the data occurrences, unplug positions and
 * bus transfer positions. Delay faults scale timeOutOf by timeScale to fall below or past the
 * time-out. A fault-free copy of the device string is kept for the recovery run.
 */
#include "FaultSchedule.h"

#include "EngineTimes.h"

#include "tools/FirmwareGenerator.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Shared by drawArea, as each sector's erase and write time, and by timeOutOf, so the drawn delays
// measure against the same flash times the sectors declare.
constexpr quint16 kDrawnFlashUnits = 100;

// Reply time-outs of the engine (ms, before scaling) by command name; the drawn sectors
// declare 100 units to erase and 100 to write.
int timeOutOf(const QString& command)
{
    using namespace EngineTimes;
    if (command == QLatin1String("entry"))
        return kEntryMs;
    if (command == QLatin1String("status") || command == QLatin1String("checksum"))
        return kLongReplyMs;
    // Erase and write happen in one command, so its time-out covers both: flashMs(100 + 100).
    if (command == QLatin1String("eraseupdate"))
        return flashMs(kDrawnFlashUnits + kDrawnFlashUnits);
    if (command == QLatin1String("erase") || command == QLatin1String("update"))
        return flashMs(kDrawnFlashUnits);
    if (command == QLatin1String("model"))
        return kModelNamePollMs;
    // Commands not listed, such as version, meta, setting and data, fall back to the plain reply
    // time-out.
    return kReplyMs;
}

// Every choice is an inclusive integer range, and each call consumes draws from the one generator.
class Draw {
public:
    // Multiplying by an odd constant modulo 2^64 and adding one maps distinct seeds to distinct
    // generator seeds, so the same seed always replays the same schedule.
    explicit Draw(std::uint64_t seed) : rng(quint64(seed) * 0x9E3779B97F4A7C15ull + 1) {}
    // Both ends are included: between(1, 3) draws bounded(3), which is 0..2, then adds 1. This
    // needs high >= low.
    int between(int low, int high) { return low + int(rng.bounded(quint32(high - low + 1))); }
    // between(1, 100) yields one of 100 values, so chance(70) is true for 70 of them.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // Draws one index uniformly. Each pick costs one draw, like any other call.
    template <typename T> const T& pick(const std::vector<T>& from) { return from.at(size_t(between(0, int(from.size()) - 1))); }

private:
    QRandomGenerator64 rng;
};

AreaDescription drawArea(Draw& draw, const QByteArray& name, quint16 firstSector)
{
    AreaDescription area;
    area.modelName = "KX40";
    area.areaName = name;
    area.version = "V2.00 ";
    area.blockSize = quint32(draw.pick<int>({64, 128, 256}));
    const int sectors = draw.between(1, 3);
    for (int i = 0; i < sectors; ++i) {
        SectorDescription sector;
        sector.number = quint16(firstSector + i);
        sector.eraseTime = kDrawnFlashUnits;
        sector.writeTime = kDrawnFlashUnits;
        // The generator seed comes from the sector number. The length is drawn after blockSize, so
        // the draw order within the area matters.
        sector.data = generateFirmware(0xC0FFEE00u + sector.number, draw.between(1, 3 * int(area.blockSize)));
        area.sectors.push_back(sector);
    }
    return area;
}

// One fault of the bus, at a transfer among the first `transfers` in its direction.
QString drawBusFault(Draw& draw, int transfers, int pollMs)
{
    // The direction and position are drawn before the switch for every bus fault, even for kinds
    // that ignore them. This keeps the number of draws per fault fixed up to the switch.
    const QString dir = draw.chance(50) ? QStringLiteral("in") : QStringLiteral("out");
    const int at = draw.between(1, transfers);
    // There are 12 outcomes. Halt and usberror each cover two of them (2 in 12); every other kind,
    // respeed included, covers one.
    switch (draw.between(0, 11)) {
    case 0:
        return QStringLiteral("stall=%1:%2").arg(dir).arg(at);
    case 1:
    case 2:
        return QStringLiteral("halt=%1:%2").arg(dir).arg(at);
    case 3:
    case 4: {
        const QString kind = draw.pick<QString>({"proto", "ilseq", "time", "overflow"});
        // Mostly short bursts, sometimes past the point where reads used to be given up.
        const int count = draw.chance(70) ? draw.between(1, 4) : draw.between(5, 12);
        return QStringLiteral("usberror=%1:%2:%3:%4").arg(dir).arg(at).arg(kind).arg(count);
    }
    case 5:
        return QStringLiteral("torn=%1:%2").arg(at).arg(draw.pick<int>({1, 8, 64}));
    case 6:
        return draw.chance(50) ? QStringLiteral("trickle=%1").arg(draw.between(1, 16)) : QStringLiteral("zlp");
    case 7:
        return QStringLiteral("gone=%1").arg(draw.pick<QString>({"shutdown", "proto", "noent"}));
    case 8: {
        // Back within the port search, or around and beyond its end.
        const int ms = draw.chance(70) ? draw.between(0, 3 * pollMs) : draw.between(4 * pollMs, 8 * pollMs);
        return QStringLiteral("late=%1:%2").arg(draw.chance(50) ? QStringLiteral("entry") : QStringLiteral("restart")).arg(ms);
    }
    case 9:
        return QStringLiteral("openfail=%1").arg(draw.between(1, 3));
    case 10:
        return QStringLiteral("claimfail=%1:%2").arg(draw.between(1, 3)).arg(draw.chance(50) ? QStringLiteral("nodev") : QStringLiteral("busy"));
    default:
        return QStringLiteral("respeed");
    }
}

} // namespace

FaultSchedule drawFaultSchedule(std::uint64_t seed, double timeScale, bool usb)
{
    Draw draw(seed);
    FaultSchedule schedule;
    // Kept with the schedule so a failing run can name the seed that reproduces it.
    schedule.seed = seed;

    // One or two areas; "dice" is written in two steps (erase, then write).
    const std::vector<std::vector<QByteArray>> layouts{{"BOOT", "MAIN"}, {"MAIN"}, {"dice"}, {"BOOT", "dice"}};
    // The layout is the first draw of every schedule.
    const std::vector<QByteArray>& names = draw.pick(layouts);
    quint16 firstSector = 0;
    for (const QByteArray& name : names) {
        schedule.image.areas.push_back(drawArea(draw, name, firstSector));
        // Areas start 8 sectors apart. With at most 3 sectors per area, the second area's numbers
        // (8..10) never meet the first's (0..2).
        firstSector = quint16(firstSector + 8);
    }
    // The total blocks to write, rounded up per sector: 300 bytes at blockSize 128 gives (300 +
    // 127) / 128 = 3 blocks.
    int blocks = 0;
    for (const AreaDescription& area : schedule.image.areas) {
        for (const SectorDescription& sector : area.sectors)
            blocks += int((sector.data.size() + area.blockSize - 1) / area.blockSize);
    }
    const bool dice = std::find(names.begin(), names.end(), QByteArray("dice")) != names.end();

    QStringList device;
    // Gives "areas=MAIN" for one area, "areas=BOOT:dice" for two.
    device << QStringLiteral("areas=%1").arg(QString::fromLatin1(names.size() == 1 ? names[0] : names[0] + ':' + names[1]));
    const int pollMs = int(std::lround(EngineTimes::kPortPollMs * timeScale));
    // Copied before any drawn setting, so the recovery device holds only the areas and a fixed
    // reentry of 2.
    QStringList clean = device;
    clean << QStringLiteral("reentry=2");
    // Off the bus mostly briefly, sometimes about as long as the whole port search.
    device << QStringLiteral("reentry=%1").arg(draw.chance(85) ? draw.between(0, 2 * pollMs)
                                                               : draw.between(3 * pollMs, 6 * pollMs));
    if (draw.chance(10))
        device << QStringLiteral("link=full");

    // The commands a drop, ng or delay may target. The layout {"dice"} gets erase and update but
    // no eraseupdate, while {"BOOT", "dice"} gets all three.
    std::vector<QString> commands{"version", "entry", "model", "meta", "setting", "data", "status", "checksum"};
    if (names.size() > 1)
        commands.push_back(QStringLiteral("compound"));
    if (dice) {
        commands.push_back(QStringLiteral("erase"));
        commands.push_back(QStringLiteral("update"));
    }
    if (!dice || names.size() > 1)
        commands.push_back(QStringLiteral("eraseupdate"));
    // How often each command is answered in one run, roughly; a fault may land on any of them,
    // the restart's version read (the third) included.
    const auto occurrences = [&](const QString& command) {
        if (command == QLatin1String("data"))
            return blocks + 2;
        if (command == QLatin1String("version"))
            return 3;
        if (command == QLatin1String("setting") || command == QLatin1String("status")
            || command.contains(QLatin1String("erase")) || command == QLatin1String("update"))
            return 7;
        return 3;
    };

    // Zero to four device faults. The same kind or command may be drawn more than once.
    const int faults = draw.between(0, 4);
    for (int i = 0; i < faults; ++i) {
        // There are 11 outcomes: drop and ng cover two each, and noreturn takes the default.
        switch (draw.between(0, 10)) {
        case 0:
        case 1: {
            const QString c = draw.pick(commands);
            device << QStringLiteral("drop=%1:%2").arg(c).arg(draw.between(1, occurrences(c)));
            break;
        }
        case 2:
        case 3: {
            const QString c = draw.pick(commands);
            device << QStringLiteral("ng=%1:%2").arg(c).arg(draw.between(1, occurrences(c)));
            break;
        }
        case 4: {
            // Below the time-out (a slow device) or beyond it (a reply that comes too late).
            const QString c = draw.pick(commands);
            // The floor of 1 keeps both ranges valid when scaling rounds a time-out to 0. For
            // example, 1000 ms at scale 0.002 gives limit 2: a slow draw is 0..1 ms (2*8/10 = 1),
            // a late draw is 3..4 ms.
            const int limit = std::max(1, int(std::lround(timeOutOf(c) * timeScale)));
            // Delays between 80% of the limit and the limit itself are never drawn, so no delay
            // sits on the edge of the time-out.
            const int ms = draw.chance(70) ? draw.between(0, limit * 8 / 10) : draw.between(limit + 1, limit * 2);
            device << QStringLiteral("delay=%1:%2").arg(c).arg(ms);
            break;
        }
        case 5:
            device << QStringLiteral("split=%1").arg(draw.between(1, 40));
            break;
        case 6:
            device << (draw.chance(50) ? QStringLiteral("merge") : QStringLiteral("merge=%1").arg(draw.between(1, 5)));
            break;
        case 7:
            device << QStringLiteral("garbage=%1").arg(draw.between(1, 64));
            break;
        case 8:
            device << QStringLiteral("badsum=%1").arg(draw.between(1, 4));
            break;
        case 9:
            device << QStringLiteral("unplug=%1").arg(draw.between(1, blocks));
            break;
        default:
            device << (draw.chance(50) ? QStringLiteral("noreturn=entry") : QStringLiteral("noreturn=restart"));
            break;
        }
    }
    // Bus draws come after all others. For a given seed, the image and device faults are therefore
    // the same with and without usb.
    if (usb) {
        const int busFaults = draw.between(0, 2);
        for (int i = 0; i < busFaults; ++i)
            device << drawBusFault(draw, blocks + 10, pollMs);
        // Only USB schedules ever get a second device; otherwise devices keeps its default of 1.
        schedule.devices = draw.chance(15) ? 2 : 1;
    }
    schedule.settings = device.join(QLatin1Char(','));
    schedule.cleanSettings = clean.join(QLatin1Char(','));
    return schedule;
}
