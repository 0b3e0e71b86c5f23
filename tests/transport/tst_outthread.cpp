// The outgoing path: OutThread packing queued messages into transfers, and the completion
// observer giving buffers back and waking the drain.

#include "FakeBulkPort.h"

#include "transport/CriticalSection.h"
#include "transport/OutThread.h"
#include "transport/SendObserverThread.h"
#include "transport/ThreadRegistry.h"

#include <QtTest>

#include <atomic>
#include <future>
#include <numeric>
#include <thread>

// Lets std::vector<int> serve as a QTest data column.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Message i is filled with its own byte value, so a reordering or a lost tail shows.
std::vector<std::vector<uchar>> makeMessages(const std::vector<int>& sizes)
{
    std::vector<std::vector<uchar>> messages;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        messages.emplace_back(static_cast<std::size_t>(sizes[i]), static_cast<uchar>(i + 1));
    return messages;
}

std::vector<uchar> concatenated(const std::vector<std::vector<uchar>>& parts)
{
    std::vector<uchar> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<std::vector<uchar>> transferBytes(FakeBulkPort& port)
{
    std::vector<std::vector<uchar>> bytes;
    for (const auto& transfer : port.transfers())
        bytes.push_back(transfer.bytes);
    return bytes;
}

// Queues all messages so that the drain sees them together.
void queueTogether(OutThread& out, const std::vector<std::vector<uchar>>& messages)
{
    // The lock is held across every send until the helper returns; a failing QVERIFY returns early
    // and the guard still releases the lock.
    ScopedLock guard(&out.queueLock());
    for (const auto& message : messages)
        QVERIFY(out.send(message));
}

QString describe(const std::vector<std::vector<uchar>>& transfers)
{
    QStringList sizes;
    for (const auto& transfer : transfers)
        sizes << QString::number(transfer.size());
    // Transfers of 65,536 and 4,464 bytes give "65536+4464" for the failure message.
    return sizes.join(QLatin1Char('+'));
}

} // namespace

class TestOutThread : public QObject {
    Q_OBJECT

private slots:
    void queuedMessagesLeaveInTransfers_data();
    void queuedMessagesLeaveInTransfers();
    void transferResult_data();
    void transferResult();
    void refusedTransferAfterAnAcceptedOne();
    void messageQueuedWhileTransferOutstanding();
    void completionFromInsideSend();
    void completionsOnDriverThread();
    void slowPortCallHoldsNoSender();
    void destructionWithdrawsObserver();
    void noPort();
    void completionObserverInterface();
    void completionObserverFreesContext();
    void completionObserverReleaseDestroys();
};

void TestOutThread::queuedMessagesLeaveInTransfers_data()
{
    QTest::addColumn<std::vector<int>>("sizes");
    QTest::addColumn<std::vector<int>>("transferSizes");

    QTest::newRow("three small messages, one transfer") << std::vector<int>{10, 20, 30} << std::vector<int>{60};
    // The message from 65,000 to 66,000 straddles the boundary: 536 bytes, then 464.
    QTest::newRow("70,000 bytes in 1,000-byte messages") << std::vector<int>(70, 1000) << std::vector<int>{65536, 4464};
    // 70,000 bytes split as 65,536 then 70,000 - 65,536 = 4,464.
    QTest::newRow("one 70,000-byte message") << std::vector<int>{70000} << std::vector<int>{65536, 4464};
    std::vector<int> exact(64, 1024);
    exact.push_back(4464);
    // 64 × 1,024 = 65,536, so the first transfer ends exactly at a message boundary and the
    // 4,464-byte message goes alone.
    QTest::newRow("a message ending at byte 65,536 is whole") << exact << std::vector<int>{65536, 4464};
    // 65,535 + 1 fills exactly one transfer, with no empty second one.
    QTest::newRow("exactly 65,536 bytes") << std::vector<int>{65535, 1} << std::vector<int>{65536};
    // 140,000 bytes = 65,536 + 65,536 + 8,928.
    QTest::newRow("three transfers") << std::vector<int>{100000, 40000} << std::vector<int>{65536, 65536, 8928};
}

void TestOutThread::queuedMessagesLeaveInTransfers()
{
    QFETCH(std::vector<int>, sizes);
    QFETCH(std::vector<int>, transferSizes);
    const auto messages = makeMessages(sizes);
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);

    FakeBulkPort port(FakeBulkPort::Completion::Manual);
    OutThread out(&port);
    queueTogether(out, messages);

    // All transfers leave in one run, without waiting for a completion.
    QTRY_COMPARE_WITH_TIMEOUT(out.pendingBytes(), 0, 10000);
    // In Manual mode no completion is ever reported, so every transfer left without waiting for
    // one.
    QCOMPARE(port.completionsReported(), 0);
    const auto transfers = transferBytes(port);
    QVERIFY2(int(transfers.size()) == int(transferSizes.size()), qPrintable(describe(transfers)));
    for (std::size_t i = 0; i < transfers.size(); ++i)
        QCOMPARE(int(transfers[i].size()), transferSizes[i]);
    QCOMPARE(int(concatenated(transfers).size()), total);
    QVERIFY(concatenated(transfers) == concatenated(messages)); // order and content kept
    for (const auto& transfer : port.transfers()) {
        QCOMPARE(transfer.mode, kxusb::kSendModeBulk);
        // contextIsBuffer means send was given the data pointer as its context.
        QVERIFY(transfer.contextIsBuffer);
    }
    QVERIFY(out.isTransferOutstanding());
    // In Manual mode each accepted transfer stays listed in m_outstanding at the port.
    QCOMPARE(port.outstandingCount(), int(transferSizes.size()));
}

void TestOutThread::transferResult_data()
{
    QTest::addColumn<kxcom::HRESULT>("result");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<std::vector<int>>("sizes");

    QTest::newRow("S_OK") << kxcom::S_OK << true << std::vector<int>{10};
    QTest::newRow("S_FALSE") << kxcom::S_FALSE << true << std::vector<int>{10};
    QTest::newRow("E_PENDING") << kxcom::E_PENDING << true << std::vector<int>{10};
    // Both messages fit in one transfer, and both go when that transfer is refused.
    QTest::newRow("E_FAIL") << kxcom::E_FAIL << false << std::vector<int>{10, 20};
    QTest::newRow("E_POINTER") << kxcom::E_POINTER << false << std::vector<int>{10};
    // The rest after a refused first transfer goes with it.
    QTest::newRow("E_FAIL with more than one transfer queued") << kxcom::E_FAIL << false << std::vector<int>{70000};
}

void TestOutThread::transferResult()
{
    QFETCH(kxcom::HRESULT, result);
    QFETCH(bool, accepted);
    QFETCH(std::vector<int>, sizes);

    FakeBulkPort port(FakeBulkPort::Completion::Manual);
    port.scriptResults({result});
    OutThread out(&port);
    queueTogether(out, makeMessages(sizes));

    QTRY_COMPARE_WITH_TIMEOUT(out.pendingBytes(), 0, 10000);
    // Only the first transfer reaches the port, even for the 70,000-byte row.
    QCOMPARE(port.transferCount(), 1);
    QCOMPARE(port.transfers()[0].result, result);
    QCOMPARE(out.isTransferOutstanding(), accepted);
    // A refused transfer is never added to the port's outstanding list.
    QCOMPARE(port.outstandingCount(), accepted ? 1 : 0);

    // Later messages go normally, alone.
    const std::vector<uchar> later(5, 0x42);
    QVERIFY(out.send(later));
    QTRY_COMPARE_WITH_TIMEOUT(port.transferCount(), 2, 10000);
    QVERIFY(port.transfers()[1].bytes == later);
    QCOMPARE(out.pendingBytes(), 0);
}

void TestOutThread::refusedTransferAfterAnAcceptedOne()
{
    // The first transfer of the run is still with the driver: later messages wait for its
    // completion rather than leaving at once.
    FakeBulkPort port(FakeBulkPort::Completion::Manual);
    // The first 65,536 bytes are accepted; the remaining 4,464 are refused.
    port.scriptResults({kxcom::S_OK, kxcom::E_FAIL});
    OutThread out(&port);
    queueTogether(out, makeMessages({70000}));
    QTRY_COMPARE_WITH_TIMEOUT(port.transferCount(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(out.pendingBytes(), 0, 10000);
    QVERIFY(out.isTransferOutstanding());
    // The refused second transfer is not listed, so only the first stays outstanding.
    QCOMPARE(port.outstandingCount(), 1);

    // Reporting the one accepted transfer is what clears the outstanding mark.
    port.completeAll();
    QTRY_VERIFY_WITH_TIMEOUT(!out.isTransferOutstanding(), 10000);
}

void TestOutThread::messageQueuedWhileTransferOutstanding()
{
    FakeBulkPort port(FakeBulkPort::Completion::Manual);
    OutThread out(&port);
    const std::vector<uchar> first(8, 0x11);
    const std::vector<uchar> second(9, 0x22);
    const std::vector<uchar> third(10, 0x33);

    QVERIFY(out.send(first));
    QTRY_COMPARE_WITH_TIMEOUT(port.transferCount(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(out.isTransferOutstanding(), 10000);

    // No completion comes: the next tick takes it.
    QVERIFY(out.send(second));
    QTRY_COMPARE_WITH_TIMEOUT(port.transferCount(), 2, 10000);
    QVERIFY(port.transfers()[1].bytes == second);

    // The completions free both buffers and clear the outstanding mark.
    port.completeAll();
    // Both transfers were still listed in Manual mode, so completeAll reports two.
    QTRY_COMPARE_WITH_TIMEOUT(port.completionsReported(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!out.isTransferOutstanding(), 10000);

    QVERIFY(out.send(third));
    QTRY_COMPARE_WITH_TIMEOUT(port.transferCount(), 3, 10000);
    QVERIFY(port.transfers()[2].bytes == third);
}

void TestOutThread::completionFromInsideSend()
{
    // The driver reports the completion before send returns, on the drain's own thread.
    FakeBulkPort port(FakeBulkPort::Completion::InSend);
    OutThread out(&port);
    // 70,005 bytes leave as 65,536 then 4,469.
    const auto messages = makeMessages({70000, 5});
    queueTogether(out, messages);
    QTRY_COMPARE_WITH_TIMEOUT(port.transferCount(), 2, 10000);
    // The port counts each completion inside send, so no waiting is needed once both transfers are
    // seen.
    QCOMPARE(port.completionsReported(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!out.isTransferOutstanding(), 10000);
    QVERIFY(concatenated(transferBytes(port)) == concatenated(messages));
}

void TestOutThread::completionsOnDriverThread()
{
    FakeBulkPort port(FakeBulkPort::Completion::OnThread);
    OutThread out(&port);
    std::vector<std::vector<uchar>> sent;
    for (int i = 0; i < 200; ++i) {
        // 200 messages of 1 to 50 bytes in four cycles make 4 × 1,275 = 5,100 bytes.
        sent.emplace_back(static_cast<std::size_t>(1 + i % 50), static_cast<uchar>(i));
        QVERIFY(out.send(sent.back()));
    }
    const int total = static_cast<int>(concatenated(sent).size());
    QTRY_COMPARE_WITH_TIMEOUT(int(concatenated(transferBytes(port)).size()), total, 10000);
    QVERIFY(concatenated(transferBytes(port)) == concatenated(sent));
    // Every transfer made gets exactly one completion.
    QTRY_COMPARE_WITH_TIMEOUT(port.completionsReported(), port.transferCount(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!out.isTransferOutstanding(), 10000);
}

void TestOutThread::slowPortCallHoldsNoSender()
{
    // While the driver is still inside send, its completion has come on the driver thread and
    // the engine queues the next message: neither may wait for send to return.
    FakeBulkPort port(FakeBulkPort::Completion::OnThread);
    OutThread out(&port);
    const std::vector<uchar> first(8, 0x11);
    const std::vector<uchar> second(9, 0x22);
    std::atomic<int> sends{0};
    std::atomic<bool> completionSeen{false};
    std::promise<bool> queued;
    std::future<bool> queuedResult = queued.get_future();
    bool queuedMeanwhile = false;
    struct Joined {
        std::thread thread;
        ~Joined()
        {
            if (thread.joinable())
                thread.join();
        }
    } other; // the engine's stand-in; joined before the OutThread goes
    // The hook runs inside the port's send, on the thread that called it.
    port.setBeforeReturn([&] {
        // Only the first send does anything; the second send passes straight through.
        if (sends++ != 0)
            return;
        other.thread = std::thread([&] {
            const QDeadlineTimer deadline(5000);
            // Waits up to 5 s for the driver thread's completion while the first send has not yet
            // returned.
            while (out.isTransferOutstanding() && !deadline.hasExpired())
                QThread::msleep(1);
            completionSeen = !out.isTransferOutstanding();
            queued.set_value(out.send(second));
        });
        // The first send does not return until the second message is queued, or until 5 s have
        // passed.
        queuedMeanwhile = queuedResult.wait_for(std::chrono::seconds(5)) == std::future_status::ready && queuedResult.get();
    });
    QVERIFY(out.send(first));
    // The longer timeout allows for both 5-second waits inside the hook.
    QTRY_COMPARE_WITH_TIMEOUT(port.transferCount(), 2, 20000);
    QVERIFY(completionSeen);
    QVERIFY(queuedMeanwhile);
    QVERIFY(port.transfers()[0].bytes == first);
    QVERIFY(port.transfers()[1].bytes == second);
}

void TestOutThread::destructionWithdrawsObserver()
{
    FakeBulkPort port(FakeBulkPort::Completion::Manual);
    // Threads are counted against this baseline, since the registry is shared by the whole test
    // run.
    const std::size_t before = ThreadRegistry::instance().count();
    kxusb::IUsbBulkPortObserver* observer = nullptr;
    {
        OutThread out(&port);
        observer = out.completionObserver();
        QVERIFY(observer != nullptr);
        QCOMPARE(ThreadRegistry::instance().count(), before + 2); // "Out" and "SendOb"
        QVERIFY(out.send(std::vector<uchar>(3, 1)));
        QTRY_COMPARE_WITH_TIMEOUT(port.transferCount(), 1, 10000);
    }
    const auto calls = port.observerCalls();
    QCOMPARE(int(calls.size()), 2);
    QCOMPARE(calls[0].first, kxusb::kObserverCompletion);
    QCOMPARE(calls[0].second, observer);
    QCOMPARE(calls[1].first, kxusb::kObserverWithdraw);
    // Registration and withdrawal both name the observer that completionObserver returned.
    QCOMPARE(calls[1].second, observer);
    QCOMPARE(ThreadRegistry::instance().count(), before);
    // A late completion finds no observer; the port gives the buffer back itself.
    port.completeAll();
    // The completion is still counted even though the port frees the context itself.
    QTRY_COMPARE_WITH_TIMEOUT(port.completionsReported(), 1, 10000);
}

void TestOutThread::noPort()
{
    OutThread out(nullptr);
    QVERIFY(out.isRunning());
    // With no port there is no completion observer, yet the thread still runs.
    QVERIFY(out.completionObserver() == nullptr);
    QVERIFY(out.send(std::vector<uchar>(4, 0x7F)));
    QCOMPARE(out.pendingBytes(), 4); // nowhere to go; stays queued until destruction
}

void TestOutThread::completionObserverInterface()
{
    FakeBulkPort port(FakeBulkPort::Completion::Manual);
    OutThread out(&port);
    SendObserverThread* observer = out.completionObserver();
    QVERIFY(observer);

    const kxcom::IID* ids[] = {&kxcom::IID_IUnknown, &kxusb::IID_IUsbBulkPortObserver, &kxusb::IID_IUsbBulkPort};
    for (const kxcom::IID* id : ids) {
        void* sentinel = &port;
        // The sentinel starts at &port, so any write to it would show; every IID listed, IUnknown
        // included, is refused.
        QCOMPARE(observer->QueryInterface(*id, &sentinel), kxcom::E_FAIL);
        QCOMPARE(sentinel, static_cast<void*>(&port)); // nothing written
    }
    // The count starts at 1, so AddRef and Release leave it as it was.
    QCOMPARE(observer->AddRef(), 2u);
    QCOMPARE(observer->Release(), 1u);

    const std::uint32_t otherCodes[] = {0, 1, 2, 3, 5, 0xFFFFFFFFu};
    for (std::uint32_t code : otherCodes)
        QCOMPARE(observer->onPortEvent(0, code, nullptr, nullptr), kxcom::E_FAIL);
}

void TestOutThread::completionObserverFreesContext()
{
    FakeBulkPort port(FakeBulkPort::Completion::Manual);
    OutThread out(&port);
    SendObserverThread* observer = out.completionObserver();
    QVERIFY(out.send(std::vector<uchar>(3, 1)));
    QTRY_VERIFY_WITH_TIMEOUT(out.isTransferOutstanding(), 10000);

    // Without param nothing is freed (the test frees it; a second free would be caught).
    void* buffer = kxcom::CoTaskMemAlloc(16);
    // A null param still clears the outstanding mark but leaves the context alone.
    QCOMPARE(observer->onPortEvent(0, kxusb::kPortEventSendComplete, nullptr, buffer), kxcom::S_OK);
    kxcom::CoTaskMemFree(buffer);
    QTRY_VERIFY_WITH_TIMEOUT(!out.isTransferOutstanding(), 10000);

    // With param the observer frees the context (a leak would be reported).
    kxusb::UsbTransferCompletion completion{16, kxcom::S_OK};
    // The observer frees this allocation itself; the test keeps no pointer to it.
    QCOMPARE(observer->onPortEvent(0, kxusb::kPortEventSendComplete, &completion, kxcom::CoTaskMemAlloc(16)), kxcom::S_OK);
    // A null context with a completion is accepted as well.
    QCOMPARE(observer->onPortEvent(0, kxusb::kPortEventSendComplete, &completion, nullptr), kxcom::S_OK);
}

void TestOutThread::completionObserverReleaseDestroys()
{
    const std::size_t before = ThreadRegistry::instance().count();
    // Built without an OutThread; start registers one thread.
    auto* observer = new SendObserverThread(nullptr);
    observer->start();
    QCOMPARE(ThreadRegistry::instance().count(), before + 1);
    // The count starts at 1, so the second Release brings it to zero.
    QCOMPARE(observer->AddRef(), 2u);
    QCOMPARE(observer->Release(), 1u);
    QCOMPARE(observer->Release(), 0u); // destroyed, its thread stopped
    QCOMPARE(ThreadRegistry::instance().count(), before);
}

QTEST_GUILESS_MAIN(TestOutThread)
#include "tst_outthread.moc"
