/*
 * Parses the comma-separated bus items of a KX40T_SIM setting into BusFaults and leaves unknown
 * items in the string for the device model. The plan then answers the simulated bus: each bulk IN
 * read, bulk OUT transfer, interface claim and arrival asks it what happens. It keeps running
 * counts of IN reads, OUT transfers and claims, plus sticky halt flags per direction that only
 * clearHalt() lifts.
 */
#include "drivers/usbemu/BusFaultPlan.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace kxusbemu {

namespace {

constexpr int kMaxCount = std::numeric_limits<int>::max();
constexpr int kMaxMs = 24 * 3600 * 1000;
// Bytes a torn burst carries before its error when the item gives no count.
constexpr int kTornBytes = 64;

struct NamedStatus {
    const char* name;
    int status;
};

// Transient errors as host controllers report them (babble is an overflow).
const NamedStatus kTransient[] = {
    {"proto", -EPROTO}, {"ilseq", -EILSEQ}, {"time", -ETIME}, {"overflow", -EOVERFLOW}};
// How an unplug may be reported on the URBs in flight.
const NamedStatus kRemoval[] = {
    {"nodev", -ENODEV}, {"shutdown", -ESHUTDOWN}, {"proto", -EPROTO}, {"noent", -ENOENT}};
// Claim failures are positive errno values, unlike the negative statuses of the transfer tables.
const NamedStatus kClaim[] = {{"nodev", ENODEV}, {"busy", EBUSY}};

template <std::size_t N>
bool statusNamed(const NamedStatus (&table)[N], const QString& name, int* out)
{
    const QString n = name.trimmed().toLower();
    for (const NamedStatus& s : table) {
        // Names match case-insensitively after trimming, e.g. " NoDev " finds nodev.
        if (n == QLatin1String(s.name)) {
            *out = s.status;
            return true;
        }
    }
    return false;
}

bool toInt(const QString& text, int min, int max, int* out)
{
    bool ok = false;
    // Parsed as 64-bit so that values past int's range fail the bounds check instead of wrapping;
    // both bounds are inclusive.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max)
        return false;
    *out = int(v);
    return true;
}

bool direction(const QString& text, bool* in)
{
    const QString d = text.trimmed().toLower();
    *in = d == QLatin1String("in");
    return *in || d == QLatin1String("out");
}

} // namespace

bool BusFaults::any() const
{
    return !bursts.empty() || trickleBytes > 0 || zeroLengthFirst || removalStatus != 0 || lateAfterEntryMs != 0
        || lateAfterRestartMs != 0 || lateNodeArrival > 0 || claimFailure > 0 || speedFlips;
}

namespace {

enum class ItemUse { NotOurs, Applied, Bad };

// Applies one bus item to f; NotOurs for an item of the device model.
ItemUse applyBusItem(const QString& item, BusFaults& f, QString* why)
{
    const auto fail = [why](const QString&, const QString& text) {
        *why = text;
        return ItemUse::Bad;
    };
    {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? item : item.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : item.mid(eq + 1);
        const QStringList parts = value.split(QLatin1Char(':'));
        if (key == QLatin1String("stall") || key == QLatin1String("halt")) {
            BusFaults::Burst b;
            b.status = -EPIPE;
            // stall and halt share the EPIPE status; halt also latches the endpoint until
            // clearHalt().
            b.held = key == QLatin1String("halt");
            if (parts.size() != 2 || !direction(parts[0], &b.in) || !toInt(parts[1], 1, kMaxCount, &b.first))
                return fail(item, QStringLiteral("expected in:<n> or out:<n>"));
            f.bursts.push_back(b);
        } else if (key == QLatin1String("usberror")) {
            BusFaults::Burst b;
            if (parts.size() < 3 || parts.size() > 4 || !direction(parts[0], &b.in)
                || !toInt(parts[1], 1, kMaxCount, &b.first) || !statusNamed(kTransient, parts[2], &b.status)
                || (parts.size() == 4 && !toInt(parts[3], 1, 1000000, &b.count)))
                return fail(item, QStringLiteral("expected in|out:<n>:proto|ilseq|time|overflow[:<count>]"));
            f.bursts.push_back(b);
        } else if (key == QLatin1String("torn")) {
            BusFaults::Burst b;
            b.status = -EPROTO;
            b.carried = kTornBytes;
            // The first part is the transfer number and the optional second is the carried bytes.
            // For example, torn=3:128 is a burst at number 3 carrying up to 128 bytes with
            // -EPROTO.
            if (parts.size() > 2 || !toInt(parts[0], 1, kMaxCount, &b.first)
                || (parts.size() == 2 && !toInt(parts[1], 1, 1 << 20, &b.carried)))
                return fail(item, QStringLiteral("expected <n>[:<bytes>]"));
            f.bursts.push_back(b);
        } else if (key == QLatin1String("trickle")) {
            if (!toInt(value, 1, 1 << 20, &f.trickleBytes))
                return fail(item, QStringLiteral("expected a byte count from 1"));
        } else if (key == QLatin1String("zlp")) {
            if (eq >= 0)
                return fail(item, QStringLiteral("takes no value"));
            f.zeroLengthFirst = true;
        } else if (key == QLatin1String("gone")) {
            if (!statusNamed(kRemoval, value, &f.removalStatus))
                return fail(item, QStringLiteral("expected nodev, shutdown, proto or noent"));
        } else if (key == QLatin1String("late")) {
            int ms = 0;
            // "never" is accepted in place of a delay and stored as -1. For example,
            // late=restart:never sets lateAfterRestartMs to -1, and late=entry:500 sets
            // lateAfterEntryMs to 500.
            const bool never = parts.size() == 2 && parts[1].trimmed().toLower() == QLatin1String("never");
            const QString when = parts[0].trimmed().toLower();
            if (parts.size() != 2 || (when != QLatin1String("entry") && when != QLatin1String("restart"))
                || (!never && !toInt(parts[1], 0, kMaxMs, &ms)))
                return fail(item, QStringLiteral("expected entry:<ms>, restart:<ms> or entry|restart:never"));
            (when == QLatin1String("entry") ? f.lateAfterEntryMs : f.lateAfterRestartMs) = never ? -1 : ms;
        } else if (key == QLatin1String("openfail")) {
            if (!toInt(value, 1, kMaxCount, &f.lateNodeArrival))
                return fail(item, QStringLiteral("expected the number of an arrival, from 1"));
        } else if (key == QLatin1String("claimfail")) {
            if (parts.size() != 2 || !toInt(parts[0], 1, kMaxCount, &f.claimFailure)
                || !statusNamed(kClaim, parts[1], &f.claimErrno))
                return fail(item, QStringLiteral("expected <n>:nodev or <n>:busy"));
        } else if (key == QLatin1String("respeed")) {
            if (eq >= 0)
                return fail(item, QStringLiteral("takes no value"));
            f.speedFlips = true;
        } else {
            // Unknown keys belong to the device model and are left for it.
            return ItemUse::NotOurs;
        }
    }
    return ItemUse::Applied;
}

// "<n>:key=value": the unit's number and the item without it; 0 when the item has no prefix,
// -1 when the prefix is not a unit's number.
int unitPrefix(const QString& item, QString* rest)
{
    const int eq = item.indexOf(QLatin1Char('='));
    const int colon = item.indexOf(QLatin1Char(':'));
    *rest = item;
    // No colon, or a colon only inside the value, means no unit prefix. For example, "stall=in:3"
    // gives 0, while "2:stall=in:3" gives 2 and rest "stall=in:3".
    if (colon < 0 || (eq >= 0 && colon > eq))
        return 0;
    int unit = 0;
    // A prefix that is not a positive number returns -1 with rest left as the whole item.
    if (!toInt(item.left(colon), 1, kMaxCount, &unit))
        return -1;
    *rest = item.mid(colon + 1);
    return unit;
}

} // namespace

bool BusFaultPlan::take(QString* settings, BusFaults* faults, QString* error)
{
    // Items are applied to a copy so that a bad one leaves *faults and *settings as they were.
    BusFaults f = *faults;
    QStringList kept;
    for (const QString& item : settings->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString why;
        const ItemUse use = applyBusItem(item, f, &why);
        if (use == ItemUse::Bad) {
            if (error)
                *error = QStringLiteral("KX40T_SIM: \"%1\": %2").arg(item, why);
            return false;
        }
        if (use == ItemUse::NotOurs)
            kept.append(item);
    }
    *faults = f;
    *settings = kept.join(QLatin1Char(','));
    return true;
}

bool BusFaultPlan::takeForUnits(QString* settings, std::vector<BusFaults>* faults, QString* error)
{
    std::vector<BusFaults> units = *faults;
    QStringList kept;
    for (const QString& item : settings->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString rest;
        const int unit = unitPrefix(item, &rest);
        if (unit < 0) {
            kept.append(item); // the device model names what is wrong with it
            continue;
        }
        // Tried on a copy first: whether it is a bus item does not depend on the unit.
        BusFaults probe;
        QString why;
        const ItemUse use = applyBusItem(rest, probe, &why);
        if (use == ItemUse::NotOurs) {
            kept.append(item);
            continue;
        }
        // Unit 0 (no prefix) applies to every unit. A numbered unit beyond the list is an error,
        // e.g. 3:zlp with two units.
        if (use == ItemUse::Applied && std::size_t(unit) > units.size())
            why = QStringLiteral("there is no unit %1 (devices=%2)").arg(unit).arg(units.size());
        if (!why.isEmpty()) {
            if (error)
                *error = QStringLiteral("KX40T_SIM: \"%1\": %2").arg(item, why);
            return false;
        }
        // The probe proved the item valid, so applying it to each chosen unit cannot fail here.
        for (std::size_t n = 0; n < units.size(); ++n)
            if (unit == 0 || std::size_t(unit) == n + 1)
                applyBusItem(rest, units[n], &why);
    }
    *faults = std::move(units);
    *settings = kept.join(QLatin1Char(','));
    return true;
}

const BusFaults::Burst* BusFaultPlan::burstAt(bool in, int n) const
{
    for (const BusFaults::Burst& b : m_faults.bursts) {
        // A burst covers the numbers first to first+count-1 of its direction; the first matching
        // burst wins.
        if (b.in == in && n >= b.first && n - b.first < b.count)
            return &b;
    }
    return nullptr;
}

BusFaultPlan::InAnswer BusFaultPlan::nextIn(std::size_t available, std::size_t room)
{
    InAnswer a;
    // A halted IN endpoint fails every read with EPIPE without advancing the read count.
    if (m_inHalted) {
        ++m_faulted;
        a.status = -EPIPE;
        return a;
    }
    // With zlp set, a zero-length answer precedes every read with data. The flag alternates, so
    // one call sends nothing and the next one proceeds.
    if (m_faults.zeroLengthFirst && !m_zeroLengthSent) {
        ++m_faulted;
        m_zeroLengthSent = true;
        a.zeroLength = true;
        return a;
    }
    m_zeroLengthSent = false;
    std::size_t limit = std::min(available, room);
    if (const BusFaults::Burst* b = burstAt(true, ++m_inCount)) {
        ++m_faulted;
        a.status = b->status;
        // A burst answer carries up to b->carried bytes with its error, e.g. 64 for a plain torn
        // item.
        a.bytes = std::min(limit, std::size_t(b->carried));
        if (b->held) {
            m_inHalted = true;
            a.halt = true;
        }
        return a;
    }
    // Trickle caps each read: with trickle=16, 100 bytes available and room for 512, the read
    // hands over 16.
    if (m_faults.trickleBytes > 0 && limit > std::size_t(m_faults.trickleBytes)) {
        ++m_faulted;
        limit = std::size_t(m_faults.trickleBytes);
    }
    a.bytes = limit;
    return a;
}

bool BusFaultPlan::refuseRead()
{
    if (m_inHalted)
        ++m_faulted;
    return m_inHalted;
}

int BusFaultPlan::nextOut()
{
    if (m_outHalted) {
        ++m_faulted;
        // OUT halts also persist until clearHalt(), and the OUT count is not advanced meanwhile.
        return -EPIPE;
    }
    const BusFaults::Burst* b = burstAt(false, ++m_outCount);
    if (!b)
        return 0;
    ++m_faulted;
    if (b->held)
        m_outHalted = true;
    return b->status;
}

void BusFaultPlan::clearHalt(unsigned endpoint)
{
    ++m_cleared;
    // Bit 7 of a USB endpoint address marks the IN direction, so 0x81 clears the IN halt and 0x01
    // the OUT halt.
    if (endpoint & 0x80)
        m_inHalted = false;
    else
        m_outHalted = false;
}

int BusFaultPlan::removalStatus() const
{
    // Without a gone item, an unplug reports -ENODEV.
    return m_faults.removalStatus != 0 ? m_faults.removalStatus : -ENODEV;
}

int BusFaultPlan::returnDelayMs(bool updateMode) const
{
    // -1 stands for a late item's "never".
    return updateMode ? m_faults.lateAfterEntryMs : m_faults.lateAfterRestartMs;
}

bool BusFaultPlan::highSpeed(int arrival, bool configuredHigh) const
{
    // With respeed, even-numbered arrivals report the opposite of the configured speed, e.g.
    // arrival 2 of a unit configured high comes back not high.
    return m_faults.speedFlips && arrival % 2 == 0 ? !configuredHigh : configuredHigh;
}

int BusFaultPlan::nextClaim()
{
    // Only the claim whose running number equals claimFailure fails. For example, claimfail=3:busy
    // makes the third claim return EBUSY and all others 0.
    return ++m_claims == m_faults.claimFailure ? m_faults.claimErrno : 0;
}

} // namespace kxusbemu
