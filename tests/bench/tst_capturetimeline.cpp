// The benchmark's reading of a timed capture: block cycles and the host's share of them.

#include "bench/CaptureTimeline.h"
#include "messages/CommandIds.h"

#include <QtTest>

namespace {

CaptureEvent request(int cmdId, std::int64_t micros, int bytes = 20)
{
    return CaptureEvent{true, micros, bytes, cmdId};
}

CaptureEvent answer(int cmdId, std::int64_t micros, int bytes = 13)
{
    return CaptureEvent{false, micros, bytes, cmdId};
}

} // namespace

class TestCaptureTimeline : public QObject {
    Q_OBJECT
private slots:
    void blockCyclesAndTheHostsShare();
};

void TestCaptureTimeline::blockCyclesAndTheHostsShare()
{
    const int data = eCmd_UpdateDataTransmit;
    // One sector of four blocks; the third block's answer is lost and the block is sent again.
    const std::vector<CaptureEvent> events{
        request(eCmd_UpdateAreaSetting, 0), answer(eCmd_UpdateAreaSetting, 10),
        request(data, 100, 4703),           answer(data, 130),
        request(data, 170, 4703),           answer(data, 200),
        request(data, 250, 4703),           // no answer: sent again after the time-out
        request(data, 5250, 4703),          answer(data, 5290),
        request(data, 5330, 4703),          answer(data, 5350),
        answer(eCmd_UpdateAreaStatus, 5360),
    };
    const UpdateFigures f = analyseUpdate(events, LinkSpeed::Instant);
    QCOMPARE(f.blocks, 5);
    // Cycles 70, 80, 5000, 80: the median and the retry's long wait at the 99th percentile.
    QCOMPARE(f.cycleMedianUs, 80.0);
    QCOMPARE(f.cycleP99Us, 5000.0);
    // Answer to next block: 40, 50, 40; the block sent again after a lost answer is no sample.
    QCOMPARE(f.answerToNextMedianUs, 40.0);
    // From the settings answer to the last block's answer.
    QCOMPARE(f.transferMs, (5350.0 - 10.0) / 1000.0);
}

QTEST_GUILESS_MAIN(TestCaptureTimeline)
#include "tst_capturetimeline.moc"
