/*
 * Test helper that runs its own dbus-daemon and starts python-dbusmock templates on it as child
 * processes, passing its address to children as their system bus. start() must succeed first,
 * since address(), connection() and every mock depend on the address it reads. startMock waits
 * until the template's name is registered, and stopMock waits until it is gone. The destructor
 * stops each mock, then the daemon, then drops the named connection.
 */
#pragma once
// A private D-Bus daemon that stands in for the system bus, with python-dbusmock's logind and
// upower templates on it. The programs under test reach it through DBUS_SYSTEM_BUS_ADDRESS;
// the test itself talks to it over a connection of its own.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <map>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <memory>

// One inhibitor as logind lists it.
struct ListedInhibitor {
    // Fields in the order of each ListInhibitors entry; uid and pid are read and discarded.
    QString what, who, why, mode;
};

class PrivateSystemBus {
public:
    // Mirrors the programs' display device states: UPower's device type 2 is a battery, state 2
    // discharging.
    static constexpr quint32 kBatteryType = 2;
    static constexpr quint32 kDischarging = 2;

    // Mocks are stopped before the daemon they use; the connection is dropped only if start() got
    // as far as naming it.
    ~PrivateSystemBus()
    {
        for (auto& mock : mocks)
            stopProcess(*mock.second);
        if (daemon)
            stopProcess(*daemon);
        if (!connectionName.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName);
    }

    // Starts the daemon; false with *error when it does not come up.
    bool start(QString* error)
    {
        daemon = std::make_unique<QProcess>();
        // --print-address makes the daemon write its address as its first output line, which is
        // read below.
        daemon->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon->waitForStarted(5000)) {
            *error = QStringLiteral("dbus-daemon did not start: %1").arg(daemon->errorString());
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        // Polls for up to ten seconds in 200 ms waits; without a full line readLine may return
        // nothing, and the empty check fails.
        while (!daemon->canReadLine() && clock.elapsed() < 10000)
            daemon->waitForReadyRead(200);
        busAddress = QString::fromLocal8Bit(daemon->readLine()).trimmed();
        if (busAddress.isEmpty()) {
            *error = QStringLiteral("dbus-daemon printed no address");
            return false;
        }
        // This object's address in the name keeps two helpers alive at once on separate
        // connections.
        connectionName = QStringLiteral("test-system-bus-%1").arg(quintptr(this));
        if (!connection().isConnected()) {
            *error = QStringLiteral("cannot connect to %1").arg(busAddress);
            return false;
        }
        return true;
    }

    QString address() const { return busAddress; }
    // connectToBus with an existing name returns that connection, so each call reuses the one
    // opened in start().
    QDBusConnection connection() const { return QDBusConnection::connectToBus(busAddress, connectionName); }

    // Takes the environment by value and returns it with the system bus address added; other
    // variables are kept.
    QProcessEnvironment environment(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
        return env;
    }

    // Starts a dbusmock template ("logind", "upower") with its parameters as JSON and waits
    // until its name is on the bus.
    bool startMock(const QString& name, const QString& parameters, QString* error, const QString& logFile = QString())
    {
        // A template already running under this name is stopped first, so a restart with new
        // parameters replaces it.
        stopMock(name);
        auto mock = std::make_unique<QProcess>();
        QProcessEnvironment env = environment(QProcessEnvironment::systemEnvironment());
        mock->setProcessEnvironment(env);
        // Standard error goes to the test's own; standard output stays readable for the message
        // when the mock ends early.
        mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                         QStringLiteral("--template"), name};
        if (!parameters.isEmpty())
            args << QStringLiteral("-p") << parameters;
        // The mock's log names every method called on it.
        if (!logFile.isEmpty())
            args << QStringLiteral("-l") << logFile;
        // The distribution's interpreter, which has python3-dbusmock.
        mock->start(QStringLiteral("/usr/bin/python3"), args);
        if (!mock->waitForStarted(5000)) {
            *error = QStringLiteral("dbusmock did not start: %1").arg(mock->errorString());
            return false;
        }
        const QString service = serviceOf(name);
        QElapsedTimer clock;
        clock.start();
        // Polls every 50 ms for up to 20 seconds; a mock that exits meanwhile fails at once with
        // its output.
        while (!connection().interface()->isServiceRegistered(service) && clock.elapsed() < 20000) {
            if (mock->state() != QProcess::Running) {
                *error = QStringLiteral("dbusmock %1 ended: %2").arg(name, QString::fromLocal8Bit(mock->readAll()));
                return false;
            }
            QThread::msleep(50);
        }
        if (!connection().interface()->isServiceRegistered(service)) {
            *error = QStringLiteral("%1 did not appear on the bus").arg(service);
            return false;
        }
        // Stored only after its name appears, so stopMock and the destructor never see a mock that
        // failed to start.
        mocks[name] = std::move(mock);
        return true;
    }

    void stopMock(const QString& name)
    {
        auto it = mocks.find(name);
        if (it == mocks.end())
            return;
        stopProcess(*it->second);
        mocks.erase(it);
        const QString service = serviceOf(name);
        QElapsedTimer clock;
        clock.start();
        // Waits up to five seconds for the name to leave, so a following startMock does not find
        // the old service still registered.
        while (connection().interface()->isServiceRegistered(service) && clock.elapsed() < 5000)
            QThread::msleep(20);
    }

    // upower on battery with the display device at percent (or on mains power).
    bool startUpower(bool onBattery, double percent, QString* error)
    {
        if (!startMock(QStringLiteral("upower"),
                       onBattery ? QStringLiteral("{\"OnBattery\": true}") : QStringLiteral("{\"OnBattery\": false}"),
                       error))
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("SetupDisplayDevice"));
        // The state argument is discharging on battery and 1 otherwise; percent is passed through
        // unchanged.
        call << kBatteryType << (onBattery ? kDischarging : quint32(1)) << percent << 40.0 << 50.0 << 10.0
             << qint64(3600) << qint64(0) << true << QStringLiteral("battery") << quint32(1);
        const QDBusMessage reply = connection().call(call);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            *error = QStringLiteral("SetupDisplayDevice: %1").arg(reply.errorMessage());
            return false;
        }
        return true;
    }

    // logind's inhibitors; false when logind does not answer.
    bool listInhibitors(QList<ListedInhibitor>* list) const
    {
        list->clear();
        const QDBusMessage reply = connection().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
            return false;
        // The single argument is an array of structures, read field by field.
        const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            ListedInhibitor i;
            quint32 uid = 0, pid = 0;
            array.beginStructure();
            array >> i.what >> i.who >> i.why >> i.mode >> uid >> pid;
            array.endStructure();
            list->append(i);
        }
        array.endArray();
        return true;
    }

private:
    static QString serviceOf(const QString& name)
    {
        // Any name other than logind maps to UPower's service.
        return name == QLatin1String("logind") ? QStringLiteral("org.freedesktop.login1")
                                               : QStringLiteral("org.freedesktop.UPower");
    }

    static void stopProcess(QProcess& p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        // SIGTERM first, then kill after five seconds without an exit.
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

    std::unique_ptr<QProcess> daemon;
    std::map<QString, std::unique_ptr<QProcess>> mocks;
    QString busAddress;
    QString connectionName;
};
