// The reference count every component class shares: starts at 1, counts atomically, never
// below 0, and the Release that reaches 0 destroys the object exactly once.

#include "platform/RefCounted.h"

#include <QtTest>

#include <thread>
#include <vector>

namespace {

// ICounted adds nothing to IUnknown; it gives RefCounted a distinct interface type to implement
// and hand out.
class ICounted : public kxcom::IUnknown {
};

const kxcom::IID IID_ICounted = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
// IID_IOther differs from IID_ICounted only in its last byte, so a lookup by it must fail even
// though every other field matches.
const kxcom::IID IID_IOther = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};

// Counted reports its destruction through a counter owned by the test, so a test can see the
// moment the last Release deletes it without touching the freed object.
class Counted final : public kxcom::RefCounted<ICounted> {
public:
    explicit Counted(int* destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++*m_destroyed; }
    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override
    {
        return queryOwnInterface(iid, IID_ICounted, object);
    }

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
    void queryOwnInterface();
};

// Worked row "+-+--": the count starts at 1, then goes 2, 1, 2, 1, 0, and the fifth call (index 4)
// destroys.
void TestRefCounted::countsAndDestroysOnce_data()
{
    // '+' is AddRef, '-' is Release; results are what each call returns.
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<int>("destroyedAfter"); // index of the call that destroys, -1 for none
    QTest::newRow("creator's reference only") << "-" << QList<int>{0} << 0;
    QTest::newRow("one more and back") << "+--" << QList<int>{2, 1, 0} << 2;
    // This row leaves the count at 2, so the cleanup after the loop has to release the rest.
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
        // Before destroyedAfter the counter must still be 0; from that call on it must be exactly
        // 1, which catches a second delete.
        QCOMPARE(destroyed, destroyedAfter >= 0 && i >= destroyedAfter ? 1 : 0);
    }
    // Cleanup runs only when the row left references, because after destruction the pointer
    // dangles; releasing until Release returns 0 then brings every row to exactly one destruction.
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
    // The count is now 1 + 4000 = 4001; the threads remove 4000 at once, so a lost or doubled
    // decrement shows up as a wrong final count or an early destruction.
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
    // The creator's reference takes the count from 1 to 0.
    QCOMPARE(int(object->Release()), 0);
    QCOMPARE(destroyed, 1);
}

void TestRefCounted::queryOwnInterface()
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    // out starts non-null so the test can see a failed lookup clear it.
    void* out = reinterpret_cast<void*>(1);
    QCOMPARE(object->QueryInterface(IID_IOther, &out), kxcom::E_NOINTERFACE);
    QCOMPARE(out, nullptr);
    // A null out pointer must be refused before any lookup.
    QCOMPARE(object->QueryInterface(IID_ICounted, nullptr), kxcom::E_POINTER);
    for (const kxcom::IID* iid : {&kxcom::IID_IUnknown, &IID_ICounted}) {
        out = nullptr;
        QCOMPARE(object->QueryInterface(*iid, &out), kxcom::S_OK);
        // IID_IUnknown and IID_ICounted must both give the same pointer, the ICounted part of the
        // object.
        QCOMPARE(out, static_cast<void*>(static_cast<ICounted*>(object)));
    }
    // Each success added a reference: two more Releases before the creator's.
    QCOMPARE(int(object->Release()), 2);
    QCOMPARE(int(object->Release()), 1);
    QCOMPARE(destroyed, 0);
    QCOMPARE(int(object->Release()), 0);
    QCOMPARE(destroyed, 1);
}

QTEST_GUILESS_MAIN(TestRefCounted)
#include "tst_refcounted.moc"
