/*
 * Reads the power source from UPower over the system bus and turns it into a verdict on starting
 * an update. readPowerState makes three blocking calls, each limited by the same timeout:
 * OnBattery, then the display device's path, then that device's Percentage. Any missing or
 * malformed answer returns the default state with known false. judgePower and shownPercent work
 * only on the values passed in.
 */
#include "system/PowerState.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");

// One property through org.freedesktop.DBus.Properties.Get; invalid when there is no answer.
QVariant property(QDBusConnection& bus, const QString& path, const QString& interface, const QString& name,
                  int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // An error reply, a timeout or a reply with other than one argument gives an invalid QVariant.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return QVariant();
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

} // namespace

PowerState readPowerState(int timeoutMs)
{
    PowerState state;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return state;
    const QVariant onBattery = property(bus, QStringLiteral("/org/freedesktop/UPower"), kService,
                                        QStringLiteral("OnBattery"), timeoutMs);
    // A non-bool answer, including the invalid variant from a failed call, stops here before the
    // next two calls.
    if (onBattery.typeId() != QMetaType::Bool)
        return state;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/UPower"), kService,
                                                       QStringLiteral("GetDisplayDevice"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return state;
    const QString device = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (device.isEmpty())
        return state;
    const QVariant percentage = property(bus, device, kService + QStringLiteral(".Device"),
                                         QStringLiteral("Percentage"), timeoutMs);
    bool isNumber = false;
    const double value = percentage.toDouble(&isNumber);
    // NaN or infinity is rejected rather than clamped.
    if (!isNumber || !std::isfinite(value))
        return state;
    state.known = true;
    state.onBattery = onBattery.toBool();
    state.percentage = std::clamp(value, 0.0, 100.0);
    return state;
}

PowerVerdict judgePower(const PowerState& state)
{
    if (!state.known || !state.onBattery)
        return PowerVerdict::Go;
    // Example: on battery at 9.5 percent gives Refuse; at exactly 10 it gives Warn.
    return state.percentage < kLowBatteryPercent ? PowerVerdict::Refuse : PowerVerdict::Warn;
}

int shownPercent(double percentage)
{
    // Flooring shows 9.9 as 9, so a refused charge is never displayed as the 10 percent limit.
    return int(std::floor(std::clamp(percentage, 0.0, 100.0)));
}
