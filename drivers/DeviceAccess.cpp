/*
 * Answers why a connected device may not be opened. It looks for the udev rule file in udev's
 * folders in order. Only when the rule is there does it ask logind, over the system bus, whether
 * this process's session is local, active and on a seat. The two answers form an AccessSituation,
 * which deviceProblemText turns into the user message for a permission problem. An in-use problem
 * gets its message without the situation, and every other kind gets an empty text.
 */
#include "drivers/DeviceAccess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusArgument>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
// Each blocking bus call waits at most this long. A full seat check makes four calls (the session
// lookup and three property reads), so a bus that never answers delays it by up to about eight
// seconds.
constexpr int kLogindTimeoutMs = 2000;

QVariant sessionProperty(QDBusConnection& bus, const QString& session, const QString& name, bool* ok)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, session, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << kSessionInterface << name;
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, kLogindTimeoutMs);
    *ok = *ok && reply.isValid();
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// The seat's id from a session's "Seat" property, a (so) structure; empty for no seat.
QString seatId(const QVariant& value)
{
    // A failed property read arrives here as an empty QVariant and yields an empty id, which the
    // caller treats as no seat.
    if (!value.canConvert<QDBusArgument>())
        return QString();
    const QDBusArgument argument = value.value<QDBusArgument>();
    QString id;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> id >> path;
    argument.endStructure();
    return id;
}

} // namespace

QStringList udevRuleFolders()
{
    return {QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/run/udev/rules.d"),
            QStringLiteral("/usr/local/lib/udev/rules.d"), QStringLiteral("/usr/lib/udev/rules.d"),
            QStringLiteral("/lib/udev/rules.d")};
}

QString installedUdevRule(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QFileInfo rule(folder + QStringLiteral("/" KX40T_UDEV_RULE));
        // A dangling link reports exists() as false but isSymLink() as true, so it is still
        // examined rather than skipped. The first folder holding the name decides, and later
        // folders are never read.
        if (!rule.exists() && !rule.isSymLink())
            continue;
        // A link to /dev/null masks the rule, so it counts as not installed, as does an empty or
        // non-regular file below.
        if (rule.isSymLink() && rule.symLinkTarget() == QLatin1String("/dev/null"))
            return QString();
        if (!rule.isFile() || rule.size() == 0)
            return QString();
        return rule.absoluteFilePath();
    }
    return QString();
}

SeatState seatStateFromLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return SeatState::Unknown;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("GetSessionByPID"));
    call << quint32(::getpid());
    const QDBusReply<QDBusObjectPath> session = bus.call(call, QDBus::Block, kLogindTimeoutMs);
    // Only logind's own "no session" error means the process is outside any session; a missing
    // logind, a timeout or any other error gives Unknown.
    if (!session.isValid()) {
        // logind answered: this process belongs to no session (a service, a plain su).
        if (session.error().name() == QLatin1String("org.freedesktop.login1.NoSessionForPID"))
            return SeatState::Elsewhere;
        return SeatState::Unknown;
    }
    const QString path = session.value().path();
    bool ok = true;
    const bool remote = sessionProperty(bus, path, QStringLiteral("Remote"), &ok).toBool();
    const bool active = sessionProperty(bus, path, QStringLiteral("Active"), &ok).toBool();
    const QString seat = seatId(sessionProperty(bus, path, QStringLiteral("Seat"), &ok));
    if (!ok)
        return SeatState::Unknown;
    // AtSeat needs all three: for example, a local active session with seat "seat0" is AtSeat,
    // while the same session made remote is Elsewhere.
    return (!remote && active && !seat.isEmpty()) ? SeatState::AtSeat : SeatState::Elsewhere;
}

AccessSituation currentAccessSituation()
{
    AccessSituation situation;
    situation.installedRule = installedUdevRule();
    // The seat only matters once the rule is there.
    if (!situation.installedRule.isEmpty())
        situation.seat = seatStateFromLogind();
    return situation;
}

UserText deviceProblemText(DeviceProblem::Kind kind, const AccessSituation& situation)
{
    switch (kind) {
    case DeviceProblem::NoPermission: return noPermissionMessage(situation);
    case DeviceProblem::InUse: return inUseMessage();
    case DeviceProblem::None:
    case DeviceProblem::NotSelected: break;
    }
    return UserText();
}

UserText deviceProblemText(DeviceProblem::Kind kind)
{
    // logind is asked only for NoPermission, the one message that uses the situation; every other
    // kind passes an empty situation.
    return deviceProblemText(kind, kind == DeviceProblem::NoPermission ? currentAccessSituation() : AccessSituation());
}

QString deviceProblemMessage(DeviceProblem::Kind kind, const AccessSituation& situation)
{
    return deviceProblemText(kind, situation).english();
}

QString deviceProblemMessage(DeviceProblem::Kind kind)
{
    return deviceProblemText(kind).english();
}
