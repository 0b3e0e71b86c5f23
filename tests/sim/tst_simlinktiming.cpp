// USB link timing of the virtual KX40T: frames taken by a transfer, the start at the next
// (micro)frame, and transfers in one direction queuing behind each other.

#include "drivers/sim/SimLinkTiming.h"

#include <QtTest>

using namespace std::chrono;

Q_DECLARE_METATYPE(SimLinkSpeed)

class TestSimLinkTiming : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void transfers_data();
    void transfers();
    void directionsAreIndependent();
};

void TestSimLinkTiming::frames_data()
{
    QTest::addColumn<SimLinkSpeed>("speed");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("frames");

    QTest::newRow("full: empty transfer still takes a frame") << SimLinkSpeed::FullSpeed << qint64(0) << qint64(1);
    // A full-speed frame lasts 1 ms and carries at most 19 packets of 64 bytes, which is 1216
    // bytes.
    QTest::newRow("full: one frame holds 19 x 64") << SimLinkSpeed::FullSpeed << qint64(1216) << qint64(1);
    QTest::newRow("full: one byte more") << SimLinkSpeed::FullSpeed << qint64(1217) << qint64(2);
    // 4703 / 1216 is about 3.9, rounded up to 4 frames; 65536 bytes gives 54 frames the same way.
    QTest::newRow("full: a data block of 4703") << SimLinkSpeed::FullSpeed << qint64(4703) << qint64(4);
    QTest::newRow("full: 64 KiB transfer") << SimLinkSpeed::FullSpeed << qint64(65536) << qint64(54);
    // A high-speed microframe carries 13 packets of 512 bytes, which is 6656 bytes, so 64 KiB
    // needs 10 microframes.
    QTest::newRow("high: one microframe holds 13 x 512") << SimLinkSpeed::HighSpeed << qint64(6656) << qint64(1);
    QTest::newRow("high: a data block of 4703") << SimLinkSpeed::HighSpeed << qint64(4703) << qint64(1);
    QTest::newRow("high: 64 KiB transfer") << SimLinkSpeed::HighSpeed << qint64(65536) << qint64(10);
    QTest::newRow("instant: no frames") << SimLinkSpeed::Instant << qint64(65536) << qint64(0);
}

void TestSimLinkTiming::frames()
{
    QFETCH(SimLinkSpeed, speed);
    QFETCH(qint64, bytes);
    QFETCH(qint64, frames);
    // framesFor rounds the byte count up to whole frames, with at least one frame on every link
    // except the instant one.
    QCOMPARE(qint64(SimLinkTiming::framesFor(speed, bytes)), frames);
}

void TestSimLinkTiming::transfers_data()
{
    QTest::addColumn<SimLinkSpeed>("speed");
    QTest::addColumn<QList<qint64>>("readyUs");  // when each transfer is ready, after the epoch
    QTest::addColumn<QList<qint64>>("bytes");
    QTest::addColumn<QList<qint64>>("doneUs");   // when each has arrived

    // Full-speed frames start every 1000 us after the epoch. A transfer ready at 500 starts at
    // 1000, and its one frame ends at 2000.
    QTest::newRow("full: ready mid-frame starts at the next frame")
        << SimLinkSpeed::FullSpeed << QList<qint64>{500} << QList<qint64>{11} << QList<qint64>{2000};
    QTest::newRow("full: ready on a boundary still waits for the next frame")
        << SimLinkSpeed::FullSpeed << QList<qint64>{1000} << QList<qint64>{11} << QList<qint64>{3000};
    // The 4703-byte block starts at 1000 and takes 4 frames, ending at 5000. The reply is also
    // ready at 0, but it waits behind the block in the same direction and ends at 6000.
    QTest::newRow("full: a block then its reply queue in frames")
        << SimLinkSpeed::FullSpeed << QList<qint64>{0, 0} << QList<qint64>{4703, 16} << QList<qint64>{5000, 6000};
    // By 9300 the link has been idle since 2000, so the second transfer starts at the next
    // boundary, 10000, and ends at 11000.
    QTest::newRow("full: a later transfer after the link is free again")
        << SimLinkSpeed::FullSpeed << QList<qint64>{0, 9300} << QList<qint64>{100, 100} << QList<qint64>{2000, 11000};
    // With 125 us microframes, 4703 bytes run from 125 to 250, and then 7000 bytes need two
    // microframes, from 250 to 500.
    QTest::newRow("high: microframes of 125 us")
        << SimLinkSpeed::HighSpeed << QList<qint64>{0, 0} << QList<qint64>{4703, 7000} << QList<qint64>{250, 500};
    QTest::newRow("instant: arrives when ready")
        << SimLinkSpeed::Instant << QList<qint64>{0, 700} << QList<qint64>{4703, 9} << QList<qint64>{0, 700};
}

void TestSimLinkTiming::transfers()
{
    QFETCH(SimLinkSpeed, speed);
    QFETCH(QList<qint64>, readyUs);
    QFETCH(QList<qint64>, bytes);
    QFETCH(QList<qint64>, doneUs);
    // The same epoch is given to the link and used for the ready times, so frame boundaries fall
    // on whole multiples of the frame length after it.
    const auto epoch = SimLinkTiming::Clock::now();
    SimLinkTiming link(speed, epoch);
    for (int i = 0; i < readyUs.size(); ++i) {
        const auto done = link.transfer(SimLinkTiming::DeviceToHost, epoch + microseconds(readyUs[i]), bytes[i]);
        QCOMPARE(qint64(duration_cast<microseconds>(done - epoch).count()), doneUs[i]);
    }
}

void TestSimLinkTiming::directionsAreIndependent()
{
    const auto epoch = SimLinkTiming::Clock::now();
    SimLinkTiming link(SimLinkSpeed::FullSpeed, epoch);
    // 64 KiB host-to-device takes 54 frames from 1000, ending at 55000. The small transfer the
    // other way also starts at 1000 and ends at 2000, since only transfers in the same direction
    // queue.
    const auto out = link.transfer(SimLinkTiming::HostToDevice, epoch, 65536);
    const auto in = link.transfer(SimLinkTiming::DeviceToHost, epoch, 10);
    QCOMPARE(qint64(duration_cast<microseconds>(out - epoch).count()), qint64(55000));
    QCOMPARE(qint64(duration_cast<microseconds>(in - epoch).count()), qint64(2000));
}

QTEST_APPLESS_MAIN(TestSimLinkTiming)
#include "tst_simlinktiming.moc"
