// Both ways through one port: messages queued to the OutThread leave in transfers that cut
// them anywhere; an echoing port hands every transfer back as a received block, and the
// receive path must put the very same messages back together, in order.

#include "FakeBulkPort.h"
#include "RecordingDispatcher.h"

#include "messages/CommandIds.h"
#include "transport/MidiReceiveThread.h"
#include "transport/OutThread.h"
#include "transport/UsbBulkPortObserver.h"

#include <QtTest>

Q_DECLARE_METATYPE(FakeBulkPort::Completion)

class TestLoopback : public QObject {
    Q_OBJECT

private slots:
    void messagesComeBackWhole_data();
    void messagesComeBackWhole();
};

void TestLoopback::messagesComeBackWhole_data()
{
    QTest::addColumn<FakeBulkPort::Completion>("completion");
    QTest::newRow("completions on the driver thread") << FakeBulkPort::Completion::OnThread;
    QTest::newRow("completions from inside send") << FakeBulkPort::Completion::InSend;
    QTest::newRow("no completions") << FakeBulkPort::Completion::Manual;
}

void TestLoopback::messagesComeBackWhole()
{
    QFETCH(FakeBulkPort::Completion, completion);
    FakeBulkPort port(completion);
    port.setLoopback(true);

    auto* observer = new UsbBulkPortObserver;
    auto* dispatcher = new RecordingDispatcher;
    observer->createReceiveThread(std::unique_ptr<ReceiveDispatcher>(dispatcher));
    port.setObserver(kxusb::kObserverReceive, observer);

    // About 200 KiB in messages of 5 to about 3,000 bytes: several transfers, many cut messages.
    std::vector<std::vector<uchar>> sent;
    std::size_t total = 0;
    {
        OutThread out(&port);
        for (int i = 0; total < 200000; ++i) {
            std::vector<uchar> message(static_cast<std::size_t>(5 + (i * 7919) % 3000), static_cast<uchar>(i & 0x7F));
            message.front() = 0xF0;
            message[1] = MANUFACTURER_ID;
            message.back() = 0xF7;
            total += message.size();
            QVERIFY(out.send(message));
            sent.push_back(std::move(message));
        }
        QTRY_COMPARE_WITH_TIMEOUT(dispatcher->count(), int(sent.size()), 30000);
        for (const auto& transfer : port.transfers())
            QVERIFY(transfer.bytes.size() <= std::size_t(OutThread::kMaxTransferSize));
    }
    QVERIFY(dispatcher->messages() == sent);

    port.setObserver(kxusb::kObserverWithdraw, observer);
    QCOMPARE(observer->Release(), 0u);
}

QTEST_GUILESS_MAIN(TestLoopback)
#include "tst_loopback.moc"
