// The reference count every component class shares: starts at 1, counts atomically, never
// below 0, and the Release that reaches 0 destroys the object exactly once.

#include "platform/RefCounted.h"

#include <QtTest>

#include <thread>
#include <vector>

namespace {

class ICounted : public kxcom::IUnknown {
};

class Counted final : public kxcom::RefCounted<ICounted> {
public:
    explicit Counted(int* destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++*m_destroyed; }
    kxcom::HRESULT QueryInterface(kxcom::REFIID, void**) override { return kxcom::E_NOINTERFACE; }

private:
    int* m_destroyed;
};

} // namespace

class TestRefCounted : public QObject {
    Q_OBJECT
private slots:
    void countsAndDestroysOnce_data();
    void countsAndDestroysOnce();
    void manyThreadsReleaseOnce();
};

void TestRefCounted::countsAndDestroysOnce_data()
{
    // '+' is AddRef, '-' is Release; results are what each call returns.
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<int>("destroyedAfter"); // index of the call that destroys, -1 for none
    QTest::newRow("creator's reference only") << "-" << QList<int>{0} << 0;
    QTest::newRow("one more and back") << "+--" << QList<int>{2, 1, 0} << 2;
    QTest::newRow("still held") << "++-" << QList<int>{2, 3, 2} << -1;
    QTest::newRow("interleaved") << "+-+--" << QList<int>{2, 1, 2, 1, 0} << 4;
}

void TestRefCounted::countsAndDestroysOnce()
{
    QFETCH(QString, calls);
    QFETCH(QList<int>, results);
    QFETCH(int, destroyedAfter);
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    for (int i = 0; i < calls.size(); ++i) {
        const kxcom::ULONG r = calls[i] == '+' ? object->AddRef() : object->Release();
        QCOMPARE(int(r), results[i]);
        QCOMPARE(destroyed, destroyedAfter >= 0 && i >= destroyedAfter ? 1 : 0);
    }
    if (destroyed == 0)
        while (object->Release() > 0) {
        }
    QCOMPARE(destroyed, 1);
}

void TestRefCounted::manyThreadsReleaseOnce()
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    for (int i = 0; i < kThreads * kPerThread; ++i)
        object->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < kPerThread; ++i)
                object->Release();
        });
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(destroyed, 0); // the creator's reference is still held
    QCOMPARE(int(object->Release()), 0);
    QCOMPARE(destroyed, 1);
}

QTEST_GUILESS_MAIN(TestRefCounted)
#include "tst_refcounted.moc"
