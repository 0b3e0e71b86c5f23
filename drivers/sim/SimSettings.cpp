/*
 * Parses the KX40T_SIM settings text, comma-separated key[=value] items, into SimSettings for one
 * unit or for several. A "<n>:" prefix aims an item at unit n, and "devices=<n>" sets how many
 * units there are. Every value is range-checked, and the first bad item stops parsing with a
 * message naming it. The file also maps command names or numbers to command ids, checks that text
 * is plain ASCII, and sums the reply delays a command gets.
 */
#include "drivers/sim/SimSettings.h"

#include "messages/CommandIds.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct CommandName {
    const char* name;
    int cmdId;
};

// These are the names accepted for commands, matched case-insensitively; port search and restart
// have no name here.
const CommandName kCommandNames[] = {
    {"version", eCmd_VersionNumber},   {"entry", eCmd_UpdateModeEntry},
    {"model", eCmd_ModelName},         {"meta", eCmd_MetaDataTransmit},
    {"setting", eCmd_UpdateAreaSetting}, {"data", eCmd_UpdateDataTransmit},
    {"status", eCmd_UpdateAreaStatus}, {"eraseupdate", eCmd_SectorEraseAndUpdate},
    {"checksum", eCmd_ChecksumNotify}, {"compound", eCmd_CompoundMetaDataTransmit},
    {"erase", eCmd_SectorErase},       {"update", eCmd_SectorUpdate},
};

// Parsed as a 64-bit number after trimming, so values outside int are refused rather than
// truncated; both bounds are inclusive.
bool toInt(const QString& text, int min, int max, int* out)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max)
        return false;
    *out = int(v);
    return true;
}

// "<cmd>" or "<cmd>:<n>"
bool parseReplyRule(const QString& value, SimReplyRule* rule)
{
    // E.g. data:3 gives the data command with nth 3, and data alone gives nth 0; a:b:c or an nth
    // below 1 is refused.
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() > 2)
        return false;
    rule->cmdId = simCommandFromName(parts[0]);
    if (rule->cmdId == 0 || rule->cmdId == eCmd_PortSearch || rule->cmdId == eCmd_Restart)
        return false; // neither has a reply to act on
    rule->nth = 0;
    return parts.size() == 1 || toInt(parts[1], 1, std::numeric_limits<int>::max(), &rule->nth);
}

} // namespace

std::int64_t SimFaults::replyDelayMs(int cmdId, std::int64_t ownMs) const
{
    // The unit's own delay is clamped to 0..kMaxReplyDelayMs. Then each rule for this command, or
    // for every command (cmdId 0), adds its ms, with negatives counted as 0 and the cap applied
    // after each. E.g. own 100 with rules all:50 and data:30 gives 180 for data and 150 for other
    // commands.
    std::int64_t total = std::clamp<std::int64_t>(ownMs, 0, kMaxReplyDelayMs);
    for (const SimDelayRule& d : delay) {
        if (d.cmdId == 0 || d.cmdId == cmdId)
            total = std::min(kMaxReplyDelayMs, total + std::max(0, d.ms));
    }
    return total;
}

bool simSendableText(const QString& text)
{
    // Only code points 1..127 pass, so NUL and any non-ASCII character fail; empty text passes.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0 && c.unicode() < 0x80; });
}

bool simSendableText(const QByteArray& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) > 0 && uchar(c) < 0x80; });
}

int simCommandFromName(const QString& name)
{
    // A name takes priority; otherwise a number from eCmd_VersionNumber to eCmd_SectorUpdate is
    // taken as is. 0 means neither matched, and callers treat it as unknown.
    const QString n = name.trimmed().toLower();
    for (const CommandName& c : kCommandNames)
        if (n == QLatin1String(c.name))
            return c.cmdId;
    int id = 0;
    if (toInt(n, eCmd_VersionNumber, eCmd_SectorUpdate, &id))
        return id;
    return 0;
}

namespace {

QString settingError(const QString& item, const QString& why)
{
    return QStringLiteral("KX40T_SIM: \"%1\": %2").arg(item, why);
}

// Applies one "key[=value]" item to s; false with *why when it is bad.
bool applySimItem(const QString& item, SimSettings& s, QString* why)
{
    const auto fail = [why](const QString&, const QString& text) {
        *why = text;
        return false;
    };
    // One day in milliseconds, the upper bound for every time value below.
    constexpr int kMaxMs = 24 * 3600 * 1000;

    {
        const int eq = item.indexOf(QLatin1Char('='));
        // Keys are trimmed and case-insensitive. Values are kept as written, and each key trims
        // its own value where needed.
        const QString key = (eq < 0 ? item : item.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : item.mid(eq + 1);
        const bool hasValue = eq >= 0;

        if (key == QLatin1String("link")) {
            const QString v = value.trimmed().toLower();
            if (v == QLatin1String("instant"))
                s.link = SimLinkSpeed::Instant;
            else if (v == QLatin1String("full"))
                s.link = SimLinkSpeed::FullSpeed;
            else if (v == QLatin1String("high"))
                s.link = SimLinkSpeed::HighSpeed;
            else
                return fail(item, QStringLiteral("expected instant, full or high"));
        } else if (key == QLatin1String("flash")) {
            const QString v = value.trimmed().toLower();
            if (v == QLatin1String("instant"))
                s.flash = SimFlashTiming::Instant;
            else if (v == QLatin1String("realistic"))
                s.flash = SimFlashTiming::Realistic;
            else
                return fail(item, QStringLiteral("expected instant or realistic"));
        } else if (key == QLatin1String("flashscale")) {
            bool ok = false;
            const double f = value.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(f) || f < 0 || f > 1000)
                return fail(item, QStringLiteral("expected a number from 0 to 1000"));
            s.flashScale = f;
        } else if (key == QLatin1String("reentry")) {
            // "restart:<ms>" sets the restart's time alone, so a device can come back late
            // from its restart only.
            const QString restartPrefix = QStringLiteral("restart:");
            // reentry=restart:500 sets only restartReentryMs, to 500, while reentry=500 sets
            // reentryMs.
            const bool restartOnly = value.trimmed().toLower().startsWith(restartPrefix);
            const QString ms = restartOnly ? value.trimmed().mid(restartPrefix.size()) : value;
            if (!toInt(ms, 0, kMaxMs, restartOnly ? &s.restartReentryMs : &s.reentryMs))
                return fail(item, QStringLiteral("expected milliseconds or restart:<ms>"));
        } else if (key == QLatin1String("areas")) {
            QList<QByteArray> areas;
            // E.g. areas=boot:main gives two names. An empty value yields one empty name and is
            // refused, as are duplicates and names over 8 bytes.
            for (const QString& a : value.split(QLatin1Char(':'))) {
                const QString trimmed = a.trimmed();
                if (!simSendableText(trimmed))
                    return fail(item, QStringLiteral("an area name must be ASCII"));
                const QByteArray name = trimmed.toLatin1();
                if (name.isEmpty() || name.size() > 8 || areas.contains(name))
                    return fail(item, QStringLiteral("expected distinct area names of 1 to 8 characters, separated by ':'"));
                areas.append(name);
            }
            s.areas = areas;
        } else if (key == QLatin1String("version")) {
            // version= is accepted and gives an empty version, but a missing '=' is refused.
            if (!simSendableText(value))
                return fail(item, QStringLiteral("a version must be ASCII"));
            const QByteArray v = value.toLatin1();
            if (!hasValue || v.size() > 8)
                return fail(item, QStringLiteral("expected a version of at most 8 characters"));
            s.initialVersion = v;
        } else if (key == QLatin1String("model")) {
            if (!simSendableText(value))
                return fail(item, QStringLiteral("a model name must be ASCII"));
            const QByteArray v = value.toLatin1();
            if (v.isEmpty() || v.size() > 16)
                return fail(item, QStringLiteral("expected a model name of 1 to 16 characters"));
            s.modelName = v;
        } else if (key == QLatin1String("serial")) {
            // Only a string descriptor's length is asked for: the bus passes it on as a device would.
            if (value.isEmpty() || value.size() > 126 || value.contains(QChar(0)))
                return fail(item, QStringLiteral("expected a serial number of 1 to 126 characters"));
            // The length check counts UTF-16 units, and the serial is stored untrimmed.
            s.serial = value;
        } else if (key == QLatin1String("others")) {
            if (!toInt(value, 0, 64, &s.foreignRecords))
                return fail(item, QStringLiteral("expected a count from 0 to 64"));
        } else if (key == QLatin1String("drop") || key == QLatin1String("ng")) {
            // drop and ng keep every rule given, in order.
            SimReplyRule rule;
            if (!parseReplyRule(value, &rule))
                return fail(item, QStringLiteral("expected <command>[:<n>]"));
            (key == QLatin1String("drop") ? s.faults.drop : s.faults.ng).push_back(rule);
        } else if (key == QLatin1String("badsum")) {
            // Without a value the rule's nth stays 0; badsum=2 sets nth to 2.
            SimReplyRule rule{eCmd_UpdateAreaStatus, 0};
            if (hasValue && !toInt(value, 1, std::numeric_limits<int>::max(), &rule.nth))
                return fail(item, QStringLiteral("expected the number of the area-status report"));
            s.faults.badSum.push_back(rule);
        } else if (key == QLatin1String("delay")) {
            const QStringList parts = value.split(QLatin1Char(':'));
            // With all, rule.cmdId keeps its default; a name or number selects one command.
            SimDelayRule rule;
            bool ok = parts.size() == 2;
            if (ok && parts[0].trimmed().toLower() != QLatin1String("all")) {
                rule.cmdId = simCommandFromName(parts[0]);
                ok = rule.cmdId != 0;
            }
            if (!ok || !toInt(parts.value(1), 0, kMaxMs, &rule.ms))
                return fail(item, QStringLiteral("expected <command>:<ms> or all:<ms>"));
            s.faults.delay.push_back(rule);
        } else if (key == QLatin1String("unplug")) {
            if (!toInt(value, 1, std::numeric_limits<int>::max(), &s.faults.unplugAtBlock))
                return fail(item, QStringLiteral("expected the number of a data block, from 1"));
        } else if (key == QLatin1String("noreturn")) {
            const QString v = value.trimmed().toLower();
            if (v == QLatin1String("entry"))
                s.faults.noReturnAfterEntry = true;
            else if (v == QLatin1String("restart"))
                s.faults.noReturnAfterRestart = true;
            else
                return fail(item, QStringLiteral("expected entry or restart"));
        } else if (key == QLatin1String("split")) {
            if (!toInt(value, 1, 1 << 20, &s.faults.splitBytes))
                return fail(item, QStringLiteral("expected a fragment size in bytes"));
        } else if (key == QLatin1String("merge")) {
            // merge turns merging on even without a value, and merge=<ms> also sets the window.
            s.faults.merge = true;
            if (hasValue && !toInt(value, 0, kMaxMs, &s.faults.mergeWindowMs))
                return fail(item, QStringLiteral("expected a window in milliseconds"));
        } else if (key == QLatin1String("text8")) {
            if (hasValue)
                return fail(item, QStringLiteral("takes no value"));
            s.faults.eightBitText = true;
        } else if (key == QLatin1String("garbage")) {
            if (!toInt(value, 0, 4096, &s.faults.garbageBytes))
                return fail(item, QStringLiteral("expected a byte count from 0 to 4096"));
        } else {
            return fail(item, QStringLiteral("unknown setting"));
        }
    }
    return true;
}

QStringList settingItems(const QString& text)
{
    QStringList items;
    // Empty and blank items are dropped, but the kept items are not trimmed, so spaces inside
    // values survive.
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items.append(item);
    return items;
}

// "<n>:key=value": the unit's number, and the item without it; 0 when the item has no prefix.
int unitPrefix(const QString& item, QString* rest)
{
    // A colon counts as a prefix only when it comes before any '='. 2:link=high gives 2 and
    // link=high; drop=data:3 has no prefix; x:link=high gives -1.
    const int eq = item.indexOf(QLatin1Char('='));
    const int colon = item.indexOf(QLatin1Char(':'));
    if (colon < 0 || (eq >= 0 && colon > eq)) {
        *rest = item;
        return 0;
    }
    *rest = item.mid(colon + 1);
    int unit = 0;
    return toInt(item.left(colon), 1, std::numeric_limits<int>::max(), &unit) ? unit : -1;
}

bool isDevicesItem(const QString& item)
{
    // With no '=', left(-1) takes the whole item, so devices alone also matches here and then
    // fails its count check.
    return item.left(item.indexOf(QLatin1Char('='))).trimmed().toLower() == QLatin1String("devices");
}

} // namespace

bool parseSimSettings(const QString& text, SimSettings* out, QString* error)
{
    // Starts from the caller's settings and changes a copy, so *out is untouched on failure.
    // Neither a devices item nor a unit prefix is understood here; both fail as unknown settings.
    SimSettings s = *out;
    for (const QString& item : settingItems(text)) {
        QString why;
        if (!applySimItem(item, s, &why)) {
            if (error)
                *error = settingError(item, why);
            return false;
        }
    }
    *out = s;
    return true;
}

bool parseSimUnitSettings(const QString& text, std::vector<SimSettings>* units, QString* error)
{
    const QStringList items = settingItems(text);
    const auto fail = [error](const QString& item, const QString& why) {
        if (error)
            *error = settingError(item, why);
        return false;
    };
    // The first pass checks the prefixes and finds the unit count, 1 by default; the last devices
    // item wins.
    int count = 1;
    for (const QString& item : items) {
        QString rest;
        const int unit = unitPrefix(item, &rest);
        if (unit < 0)
            return fail(item, QStringLiteral("expected a unit number from 1 before ':'"));
        if (!isDevicesItem(rest))
            continue;
        if (unit > 0)
            return fail(item, QStringLiteral("the number of devices is not a setting of one unit"));
        if (!toInt(rest.mid(rest.indexOf(QLatin1Char('=')) + 1), 1, kMaxSimUnits, &count)
            || !rest.contains(QLatin1Char('=')))
            return fail(item, QStringLiteral("expected a count from 1 to %1").arg(kMaxSimUnits));
    }

    // The second pass goes in item order, so later items override earlier ones:
    // link=full,2:link=high leaves unit 1 at full and unit 2 at high.
    std::vector<SimSettings> result(static_cast<size_t>(count));
    for (const QString& item : items) {
        QString rest;
        const int unit = unitPrefix(item, &rest);
        if (isDevicesItem(rest))
            continue;
        if (unit > count)
            return fail(item, QStringLiteral("there is no unit %1 (devices=%2)").arg(unit).arg(count));
        // others stays a whole-bus setting, and the device manager reads it from the first unit
        // only.
        if (unit > 0 && rest.trimmed().toLower().startsWith(QLatin1String("others")))
            return fail(item, QStringLiteral("other USB devices are a setting of the bus, not of one unit"));
        // An item without a prefix is applied to every unit.
        for (int n = 1; n <= count; ++n) {
            if (unit != 0 && unit != n)
                continue;
            QString why;
            if (!applySimItem(rest, result[size_t(n - 1)], &why))
                return fail(item, why);
        }
    }
    *units = std::move(result);
    return true;
}
