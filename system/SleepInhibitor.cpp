/*
 * Takes logind's inhibitor through one blocking Inhibit call and keeps it by holding a duplicate
 * of the returned descriptor. release() closes that duplicate, and the destructor calls release(),
 * so the inhibitor lasts while the object holds the descriptor.
 */
#include "system/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

SleepInhibitor::~SleepInhibitor()
{
    release();
}

bool SleepInhibitor::acquire(QString* problem)
{
    // While held, a second call makes no new request and succeeds without touching *problem.
    if (isHeld())
        return true;
    const auto fail = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return false;
    };
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return fail(QStringLiteral("no system bus (%1)").arg(bus.lastError().message()));
    // A plain call: an interface object would first introspect logind, one more round trip.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QString::fromLatin1(kWhat) << QString::fromLatin1(kWho) << QString::fromLatin1(kWhy)
         << QString::fromLatin1(kMode);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    // A refusal or a timeout after kCallTimeoutMs arrives as an error reply; its message is used,
    // or its error name when the message is empty.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return fail(QStringLiteral("logind: %1").arg(reply.errorMessage().isEmpty() ? reply.errorName()
                                                                                   : reply.errorMessage()));
    if (reply.arguments().size() != 1 || !reply.arguments().constFirst().canConvert<QDBusUnixFileDescriptor>())
        return fail(QStringLiteral("logind: unexpected reply to Inhibit (%1)").arg(reply.signature()));
    const QDBusUnixFileDescriptor handed = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    if (!handed.isValid())
        return fail(QStringLiteral("logind: no descriptor in the reply to Inhibit"));
    // Our own copy; the reply's copy is closed with the reply.
    fd = ::fcntl(handed.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    // F_DUPFD_CLOEXEC keeps the copy out of programs this process executes; on failure fd stays
    // negative, so isHeld() stays false.
    if (fd < 0)
        return fail(QStringLiteral("cannot keep the inhibitor's descriptor"));
    return true;
}

void SleepInhibitor::release()
{
    if (fd < 0)
        return;
    ::close(fd);
    // Reset so a later release() or the destructor does not close the number again.
    fd = -1;
}
