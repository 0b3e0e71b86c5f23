// The sleep inhibitor and the power state against logind and UPower as python-dbusmock
// provides them, on a private bus that this process takes for its system bus.

#include "system/PowerState.h"
#include "system/SleepInhibitor.h"
#include "tests/PrivateSystemBus.h"

#include <QtTest>

class TestSystem : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void inhibitorHeldUntilReleased();
    void inhibitorReleasedWithItsOwner();
    void noLogindMeansNoInhibitor();
    void powerState_data();
    void powerState();
    void verdict_data();
    void verdict();

private:
    // Returns -1 when listing fails. A wanted count is never -1, so waitForInhibitors keeps
    // polling through such failures.
    int inhibitorCount()
    {
        QList<ListedInhibitor> list;
        if (!bus.listInhibitors(&list))
            return -1;
        return int(list.size());
    }
    // logind drops an inhibitor when it sees its descriptor close, a moment later.
    bool waitForInhibitors(int count)
    {
        QElapsedTimer clock;
        clock.start();
        // Polls every 20 ms for up to 5000 ms, then checks once more, so a count reached right at
        // the deadline still counts.
        while (inhibitorCount() != count && clock.elapsed() < 5000)
            QThread::msleep(20);
        return inhibitorCount() == count;
    }

    // One private bus serves all the slots. It is started once in initTestCase, and each slot
    // starts and stops the mocks it needs.
    PrivateSystemBus bus;
};

void TestSystem::initTestCase()
{
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
    // Before anything in this process opens the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toLocal8Bit());
}

void TestSystem::inhibitorHeldUntilReleased()
{
    QString error;
    QVERIFY2(bus.startMock(QStringLiteral("logind"), QString(), &error), qPrintable(error));
    SleepInhibitor inhibitor;
    QVERIFY(!inhibitor.isHeld());
    QString problem;
    QVERIFY2(inhibitor.acquire(&problem), qPrintable(problem));
    QVERIFY(inhibitor.isHeld());
    // A second acquire keeps the one inhibitor.
    QVERIFY(inhibitor.acquire());

    QList<ListedInhibitor> list;
    QVERIFY(bus.listInhibitors(&list));
    // Two acquire calls still leave exactly one inhibitor.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).what,
             QStringLiteral("sleep:idle:shutdown:handle-suspend-key:handle-hibernate-key:handle-lid-switch"));
    QCOMPARE(list.at(0).who, QStringLiteral("KX40T Firmware Updater"));
    QCOMPARE(list.at(0).why, QStringLiteral("Firmware update in progress"));
    QCOMPARE(list.at(0).mode, QStringLiteral("block"));
    // Still held a while later: nothing closes the descriptor behind the owner's back.
    QTest::qWait(300);
    QCOMPARE(inhibitorCount(), 1);

    inhibitor.release();
    QVERIFY(!inhibitor.isHeld());
    // logind drops the inhibitor only after it sees the descriptor close, so the count is awaited
    // rather than read once.
    QVERIFY(waitForInhibitors(0));
    // The mock is stopped so that noLogindMeansNoInhibitor, which runs later, finds no logind.
    bus.stopMock(QStringLiteral("logind"));
}

void TestSystem::inhibitorReleasedWithItsOwner()
{
    QString error;
    QVERIFY2(bus.startMock(QStringLiteral("logind"), QString(), &error), qPrintable(error));
    {
        SleepInhibitor inhibitor;
        QVERIFY(inhibitor.acquire());
        QCOMPARE(inhibitorCount(), 1);
    }
    // Leaving the scope destroys the inhibitor without calling release, and that must still drop
    // it.
    QVERIFY(waitForInhibitors(0));
    bus.stopMock(QStringLiteral("logind"));
}

void TestSystem::noLogindMeansNoInhibitor()
{
    SleepInhibitor inhibitor;
    QString problem;
    // With no logind mock running, acquire fails and the problem text names logind.
    QVERIFY(!inhibitor.acquire(&problem));
    QVERIFY(!inhibitor.isHeld());
    QVERIFY2(problem.contains(QLatin1String("logind")), qPrintable(problem));
}

void TestSystem::powerState_data()
{
    QTest::addColumn<bool>("upower");
    QTest::addColumn<bool>("onBattery");
    QTest::addColumn<double>("percent");
    QTest::addColumn<bool>("known");

    QTest::newRow("no upower") << false << false << 0.0 << false;
    QTest::newRow("mains") << true << false << 80.0 << true;
    QTest::newRow("battery 5 %") << true << true << 5.0 << true;
    QTest::newRow("battery 50 %") << true << true << 50.0 << true;
}

void TestSystem::powerState()
{
    QFETCH(bool, upower);
    QFETCH(bool, onBattery);
    QFETCH(double, percent);
    QFETCH(bool, known);
    QString error;
    // In the "no upower" row no mock is started, so readPowerState must report the state as
    // unknown.
    if (upower)
        QVERIFY2(bus.startUpower(onBattery, percent, &error), qPrintable(error));
    const PowerState state = readPowerState();
    // stopMock is called before the comparisons, so a failed QCOMPARE does not leave the mock
    // running. It is also called in the row where no mock was started.
    bus.stopMock(QStringLiteral("upower"));
    QCOMPARE(state.known, known);
    if (!known)
        return;
    QCOMPARE(state.onBattery, onBattery);
    QCOMPARE(state.percentage, percent);
}

void TestSystem::verdict_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("onBattery");
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("shown");

    // An unknown state gives Go whatever the battery says, and so does running on mains. On
    // battery, below 10 % gives Refuse and 10 % or more gives Warn. shownPercent drops the
    // fraction, so 9.9 shows as 9.
    const int go = int(PowerVerdict::Go), warn = int(PowerVerdict::Warn), refuse = int(PowerVerdict::Refuse);
    QTest::newRow("nothing known") << false << true << 1.0 << go << 1;
    QTest::newRow("mains, empty battery") << true << false << 2.0 << go << 2;
    QTest::newRow("battery 5 %") << true << true << 5.0 << refuse << 5;
    QTest::newRow("battery 9.9 % shows 9") << true << true << 9.9 << refuse << 9;
    QTest::newRow("battery at the limit") << true << true << 10.0 << warn << 10;
    QTest::newRow("battery 50 %") << true << true << 50.0 << warn << 50;
    QTest::newRow("battery empty") << true << true << 0.0 << refuse << 0;
}

void TestSystem::verdict()
{
    QFETCH(bool, known);
    QFETCH(bool, onBattery);
    QFETCH(double, percent);
    QFETCH(int, verdict);
    QFETCH(int, shown);
    PowerState state;
    state.known = known;
    state.onBattery = onBattery;
    state.percentage = percent;
    QCOMPARE(int(judgePower(state)), verdict);
    QCOMPARE(shownPercent(percent), shown);
}

QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
