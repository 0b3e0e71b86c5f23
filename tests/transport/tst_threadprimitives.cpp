// Events, the native thread owner, the thread registry and the interval thread loop.

#include "transport/IntervalThread.h"
#include "transport/NativeThread.h"
#include "transport/PJEvent.h"
#include "transport/PosixEventImp.h"
#include "transport/ThreadRegistry.h"

#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Counts its runs; while the gate is closed a run waits inside execute().
class CountingThread : public IntervalThread {
public:
    // intervalMs goes to IntervalThread. As these tests use it, -1 gives runs only at start and on
    // wake, while 5 makes timeouts start runs on their own.
    explicit CountingThread(int intervalMs, const char* name = "Counting")
        : IntervalThread(intervalMs, name)
    {
    }
    // The thread is stopped here, before m_mutex and m_gateChanged are destroyed, so that no run
    // can still be using them. The base destructor only runs after these members are gone.
    ~CountingThread() override
    {
        stop();
        openGate(); // nothing runs any more; keeps the members consistent
    }

    void closeGate()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_gateOpen = false;
    }
    void openGate()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_gateOpen = true;
        }
        // Notifies after the lock is released; any run blocked in execute() rechecks m_gateOpen.
        m_gateChanged.notify_all();
    }
    int started() const { return m_started.load(); }
    int finished() const { return m_finished.load(); }

protected:
    // m_started counts runs entering and m_finished counts runs leaving. While the gate is closed
    // a run waits between the two, which lets tests hold a run in progress. The predicate wait
    // also absorbs spurious wakeups.
    void execute() override
    {
        ++m_started;
        std::unique_lock<std::mutex> guard(m_mutex);
        m_gateChanged.wait(guard, [this] { return m_gateOpen; });
        ++m_finished;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_gateChanged;
    bool m_gateOpen = true;
    std::atomic<int> m_started{0};
    std::atomic<int> m_finished{0};
};

// A thread function whose exit code is its parameter's pointer value; for example, 42 passed as a
// pointer gives exit code 42.
std::uint32_t returnParameter(void* parameter)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(parameter));
}

// Spins with yields until the atomic flag turns true, then exits with 7, so a test decides when
// the thread may end.
std::uint32_t waitForFlag(void* parameter)
{
    auto* flag = static_cast<std::atomic<bool>*>(parameter);
    while (!flag->load())
        std::this_thread::yield();
    return 7;
}

} // namespace

class TestThreadPrimitives : public QObject {
    Q_OBJECT

private slots:
    void eventWaitResults_data();
    void eventWaitResults();
    void eventWakesWaiterOnAnotherThread();
    void eventOpenSharesNamedEvent();
    void eventWithoutCreateFails();
    void pjEventForwards();

    void nativeThreadJoinAndExitCode();
    void nativeThreadKillWaitsForRunningThread();

    void intervalRunsOnceBeforeFirstWait();
    void intervalTwoWakesDuringRunGiveOneMoreRun();
    void intervalStopDuringRunWaitsForIt();
    void intervalStartTwiceMakesOneThread();
    void intervalStopWithoutStartReturns();
    void intervalTimeoutRunsAgain();
    void intervalEventNamesUnique();
};

void TestThreadPrimitives::eventWaitResults_data()
{
    QTest::addColumn<bool>("manualReset");
    QTest::newRow("auto-reset") << false;
    QTest::newRow("manual-reset") << true;
}

// One event goes through wait, set, reset, signal and close in both reset modes. wait gives
// kWaitObject0 when signalled, kWaitTimeout when not, and kWaitFailed once closed; set and reset
// return nonzero on success and 0 after close.
void TestThreadPrimitives::eventWaitResults()
{
    QFETCH(bool, manualReset);
    CPosixEventImp event;
    QVERIFY(event.create(nullptr, manualReset));

    QCOMPARE(event.wait(0), kWaitTimeout);
    QCOMPARE(event.wait(5), kWaitTimeout);
    QVERIFY(!event.isSignaled(0));

    QVERIFY(event.set() != 0);
    QCOMPARE(event.wait(0), kWaitObject0);
    // Auto-reset consumes the signal; manual-reset keeps it until reset().
    QCOMPARE(event.wait(0), manualReset ? kWaitObject0 : kWaitTimeout);
    QVERIFY(event.reset() != 0);
    QCOMPARE(event.wait(0), kWaitTimeout);

    QVERIFY(event.signal() != 0);
    // In auto-reset mode isSignaled(kInfinite) consumes the signal, so the next zero-timeout check
    // sees it only in manual-reset mode.
    QVERIFY(event.isSignaled(kInfinite));
    QCOMPARE(event.isSignaled(0), manualReset);

    event.close();
    QCOMPARE(event.wait(0), kWaitFailed);
    QCOMPARE(event.set(), 0);
}

// The waiter may start waiting before or after set(). Auto-reset keeps the signal until it is
// consumed, so the waiter gets kWaitObject0 either way.
void TestThreadPrimitives::eventWakesWaiterOnAnotherThread()
{
    CPosixEventImp event;
    QVERIFY(event.create("wake-test", false));
    std::atomic<std::uint32_t> result{kWaitFailed};
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        result = event.wait(kInfinite);
        done = true;
    });
    event.set();
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
    waiter.join();
    QCOMPARE(result.load(), kWaitObject0);
}

// open fails until some object has created the name. After that, both objects share one state: the
// set on first is consumed by second's wait.
void TestThreadPrimitives::eventOpenSharesNamedEvent()
{
    CPosixEventImp first;
    CPosixEventImp second;
    QVERIFY(!second.open("shared-event"));
    QVERIFY(first.create("shared-event", false));
    QVERIFY(second.open("shared-event"));
    QVERIFY(first.set() != 0);
    QCOMPARE(second.wait(0), kWaitObject0);
    QCOMPARE(first.wait(0), kWaitTimeout); // one auto-reset state, already consumed

    // The name lives as long as a holder does.
    first.close();
    second.close();
    CPosixEventImp third;
    QVERIFY(!third.open("shared-event"));
}

void TestThreadPrimitives::eventWithoutCreateFails()
{
    CPosixEventImp event;
    QCOMPARE(event.wait(0), kWaitFailed);
    QCOMPARE(event.wait(kInfinite), kWaitFailed); // no event: must not block
    QCOMPARE(event.set(), 0);
    QCOMPARE(event.reset(), 0);
    QVERIFY(!event.isSignaled(0));
    // Opening with an empty name fails like opening an unknown one.
    QVERIFY(!event.open(""));
}

// Until create, every wait fails. Once created as auto-reset, the first isSignaled(0) after set
// consumes the signal and the second finds none.
void TestThreadPrimitives::pjEventForwards()
{
    CPJEvent event;
    QCOMPARE(event.wait(0), kWaitFailed); // not created yet
    QVERIFY(event.create("pj-event", false));
    QCOMPARE(event.wait(1), kWaitTimeout);
    QVERIFY(event.set() != 0);
    QVERIFY(event.isSignaled(0));
    QVERIFY(!event.isSignaled(0));
}

// The thread starts when constructed and is registered at once. join collects the exit code, after
// which join and kill both report NotRunning. The registry entry lasts until the object is
// destroyed at the end of the block.
void TestThreadPrimitives::nativeThreadJoinAndExitCode()
{
    const std::size_t before = ThreadRegistry::instance().count();
    {
        NativeThread thread(&returnParameter, reinterpret_cast<void*>(std::uintptr_t(42)));
        QVERIFY(thread.hasHandle());
        QVERIFY(thread.isRunning());
        QVERIFY(ThreadRegistry::instance().contains(&thread));
        QCOMPARE(ThreadRegistry::instance().count(), before + 1);

        std::uint32_t exitCode = 0;
        QCOMPARE(thread.join(&exitCode), ThreadResult_Ok);
        QCOMPARE(exitCode, 42u);
        QVERIFY(!thread.isRunning());
        QCOMPARE(thread.join(), ThreadResult_NotRunning);
        QCOMPARE(thread.kill(), ThreadResult_NotRunning);
        QVERIFY(ThreadRegistry::instance().contains(&thread)); // until destroyed
    }
    QCOMPARE(ThreadRegistry::instance().count(), before);
}

void TestThreadPrimitives::nativeThreadKillWaitsForRunningThread()
{
    std::atomic<bool> flag{false};
    NativeThread thread(&waitForFlag, &flag);
    QVERIFY(thread.isRunning());
    std::thread releaser([&flag] { flag = true; });
    // A POSIX thread is not terminated: kill() returns once it has ended on its own.
    QCOMPARE(thread.kill(), ThreadResult_Ok);
    // The flag is already true, so kill returned only after the releaser ran and waitForFlag
    // ended.
    QVERIFY(flag.load());
    QVERIFY(!thread.isRunning());
    releaser.join();
}

// Construction alone neither starts a run nor a thread. start() creates the native thread and
// registers it, and stop() leaves isStopRequested true and removes the registry entry.
void TestThreadPrimitives::intervalRunsOnceBeforeFirstWait()
{
    const std::size_t before = ThreadRegistry::instance().count();
    CountingThread thread(-1);
    QCOMPARE(thread.started(), 0); // constructing does not start it
    QVERIFY(!thread.isRunning());
    thread.start();
    QVERIFY(thread.isRunning());
    const NativeThread* native = thread.nativeThread();
    QVERIFY(ThreadRegistry::instance().contains(native));
    QTRY_COMPARE_WITH_TIMEOUT(thread.finished(), 1, 10000);
    thread.stop();
    // Never woken: exactly the one run.
    QCOMPARE(thread.started(), 1);
    QVERIFY(!thread.isRunning());
    QVERIFY(thread.isStopRequested());
    QCOMPARE(ThreadRegistry::instance().count(), before);
}

// The closed gate holds the first run inside execute. The two wakes sent meanwhile collapse into
// one pending run, so exactly two runs start and finish.
void TestThreadPrimitives::intervalTwoWakesDuringRunGiveOneMoreRun()
{
    CountingThread thread(-1);
    thread.closeGate();
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(thread.started(), 1, 10000);
    thread.wake();
    thread.wake();
    thread.openGate();
    QTRY_COMPARE_WITH_TIMEOUT(thread.finished(), 2, 10000);
    thread.stop();
    QCOMPARE(thread.started(), 2);
}

// stop() runs on another thread while the first run is held. Once the stop is requested,
// finishedWhenStopReturned is sampled; it is still -1 because stop() has not returned. Only then
// is the gate opened.
void TestThreadPrimitives::intervalStopDuringRunWaitsForIt()
{
    CountingThread thread(-1);
    thread.closeGate();
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(thread.started(), 1, 10000);

    std::atomic<int> finishedWhenStopReturned{-1};
    std::thread stopper([&] {
        thread.stop();
        finishedWhenStopReturned = thread.finished();
    });
    QTRY_VERIFY_WITH_TIMEOUT(thread.isStopRequested(), 10000);
    const int beforeRelease = finishedWhenStopReturned.load();
    thread.openGate();
    stopper.join();
    QCOMPARE(beforeRelease, -1); // stop() was still waiting for the run
    QCOMPARE(finishedWhenStopReturned.load(), 1);
    QCOMPARE(thread.started(), 1); // the stop's wake led to no further run
}

// The second start() keeps the first native thread and adds no registry entry.
void TestThreadPrimitives::intervalStartTwiceMakesOneThread()
{
    const std::size_t before = ThreadRegistry::instance().count();
    CountingThread thread(-1);
    thread.start();
    const NativeThread* first = thread.nativeThread();
    thread.start();
    QCOMPARE(thread.nativeThread(), first);
    QCOMPARE(ThreadRegistry::instance().count(), before + 1);
    QTRY_COMPARE_WITH_TIMEOUT(thread.finished(), 1, 10000);
    thread.stop();
    QCOMPARE(thread.started(), 1);
    QCOMPARE(ThreadRegistry::instance().count(), before);
}

// stop() on a thread never started returns at once and still marks the stop as requested.
void TestThreadPrimitives::intervalStopWithoutStartReturns()
{
    CountingThread thread(-1);
    thread.stop();
    QVERIFY(!thread.isRunning());
    QVERIFY(thread.isStopRequested());
    QCOMPARE(thread.started(), 0);
}

// With no wake at all, timeouts of 5 ms produce repeated runs. After stop(), started equals
// finished, so no run was cut off.
void TestThreadPrimitives::intervalTimeoutRunsAgain()
{
    CountingThread thread(5);
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.finished() >= 3, 10000);
    thread.stop();
    const int runs = thread.started();
    QCOMPARE(thread.finished(), runs);
}

// Event names are the given name plus "-" and the IntervalThread base address printed with %p. Two
// objects sharing a name therefore still get different event names.
void TestThreadPrimitives::intervalEventNamesUnique()
{
    CountingThread a(-1, "Name");
    CountingThread b(-1, "Name");
    const QRegularExpression form(QStringLiteral("^Name-0x[0-9a-f]+$"));
    const QString nameA = QString::fromStdString(a.eventName());
    const QString nameB = QString::fromStdString(b.eventName());
    QVERIFY2(form.match(nameA).hasMatch(), qPrintable(nameA));
    QVERIFY2(form.match(nameB).hasMatch(), qPrintable(nameB));
    QVERIFY(nameA != nameB);
    QCOMPARE(nameA, QString::asprintf("Name-%p", static_cast<void*>(static_cast<IntervalThread*>(&a))));
}

QTEST_GUILESS_MAIN(TestThreadPrimitives)
#include "tst_threadprimitives.moc"
