// How the engine ends or recovers when the device misbehaves: NG answers and their retries,
// dropped replies, a port that never comes back, a broken handshake, a missing driver, images
// the sequence cannot walk, and the retry a receiver may ask for.

#include "EngineHarness.h"
#include "ImageFixtures.h"

#include "messages/CommandIds.h"
#include "messages/NotifyEvent.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fault rules as (command name, n-th reply).
using Rules = QList<QPair<QString, int>>;

SimSettings withFaults(const Rules& ng, const Rules& drop = {})
{
    SimSettings s = EngineHarness::quickSettings();
    for (const auto& rule : ng)
        s.faults.ng.push_back({simCommandFromName(rule.first), rule.second});
    for (const auto& rule : drop)
        s.faults.drop.push_back({simCommandFromName(rule.first), rule.second});
    return s;
}

QStringList progressValues(int from, int to)
{
    QStringList out;
    for (int v = from; v <= to; ++v)
        out.append(QStringLiteral("progress %1").arg(v));
    return out;
}

// The "done" events (three-argument form) in order.
QStringList doneEvents(const SignalLog& log)
{
    return log.filtered("done ");
}

bool startUpdate(EngineHarness& h)
{
    h.engine->startTask(eTask_ReadVersion);
    if (!h.waitFor("done 0 1"))
        return false;
    h.engine->selectAreasToUpdate();
    h.log->events.clear();
    h.traces.clear();
    h.engine->startTask(eTask_Update);
    return true;
}

} // namespace

class tst_EngineFailures : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CommandManager::setTimeScaleForTesting(EngineHarness::kTimeScale); }

    void dataBlockNgTwiceIsRetried()
    {
        EngineHarness h(withFaults({{"data", 1}, {"data", 2}}));
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(startUpdate(h));
        QVERIFY(h.waitFor("done 0 10", 60000));
        // The first block went out three times and was counted once.
        const QStringList events = h.log->events;
        const int firstData = static_cast<int>(events.indexOf("data 1 0 0"));
        QCOMPARE(events.mid(0, firstData).count("request 7"), 3);
        QCOMPARE(h.log->filtered("progress "), progressValues(1, 272));
        QCOMPARE(h.traces.lines().count("         --- NG"), 2);
        QVERIFY(!h.log->hasFailure());
        QString why;
        QVERIFY2(flashMatchesImage(*h.engine, h.device->state(), &why), qPrintable(why));
    }

    void dataBlockNgThreeTimesFails()
    {
        EngineHarness h(withFaults({{"data", 1}, {"data", 2}, {"data", 3}}));
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(startUpdate(h));
        QVERIFY(!h.waitFor("done 0 10"));
        h.settle();
        QCOMPARE(doneEvents(*h.log).last(), QStringLiteral("done 1 7"));
        QCOMPARE(h.log->count("done 1 7"), 1);
        QCOMPARE(h.log->count("request 7"), 3);
        QCOMPARE(h.log->filtered("progress ").size(), 0);
        QCOMPARE(h.log->events.last(), QStringLiteral("done2 1 7"));
    }

    void areaStatusNgResendsTheSectorTwice()
    {
        EngineHarness h(withFaults({{"status", 0}}));
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(startUpdate(h));
        QVERIFY(!h.waitFor("done 0 10"));
        h.settle();
        QCOMPARE(doneEvents(*h.log).last(), QStringLiteral("done 1 8"));
        QCOMPARE(h.log->count("done 1 8"), 1);
        QCOMPARE(h.log->count("request 8"), 3);
        QCOMPARE(h.log->count("request 6"), 3);
        // BOOT's first sector has 4 blocks: sent three times, counted once.
        QCOMPARE(h.log->count("request 7"), 12);
        QCOMPARE(h.log->filtered("progress "), progressValues(1, 4));
    }

    void droppedReplyEndsByTimeOut()
    {
        EngineHarness h(withFaults({}, {{"version", 1}}));
        QVERIFY(h.loadEmbeddedImage());
        h.engine->startTask(eTask_ReadVersion);
        QVERIFY(!h.waitFor("done 0 1"));
        h.settle();
        QCOMPARE(doneEvents(*h.log), (QStringList{"done 0 3", "done 1 1"}));
        QVERIFY(h.traces.lines().contains("slotTimeOut : 1\n"));
    }

    // A stray reply of another command while a reply is awaited must leave the time-out armed:
    // the lost version reply still ends in a reported failure, not in an endless wait.
    void strayReplyKeepsTheTimeOutArmed_data()
    {
        QTest::addColumn<int>("strayCmd");
        QTest::newRow("area status") << int(eCmd_UpdateAreaStatus);
        QTest::newRow("data block") << int(eCmd_UpdateDataTransmit);
        QTest::newRow("checksum") << int(eCmd_ChecksumNotify);
    }

    void strayReplyKeepsTheTimeOutArmed()
    {
        QFETCH(int, strayCmd);
        EngineHarness h(withFaults({}, {{"version", 1}}));
        QVERIFY(h.loadEmbeddedImage());
        QObject::connect(h.engine.get(), &CommandManager::commandRequest, h.log.get(), [&](int cmdId) {
            if (cmdId == eCmd_VersionNumber)
                QCoreApplication::postEvent(h.engine.get(), new NotifyEvent(strayCmd, 0));
        });
        h.engine->startTask(eTask_ReadVersion);
        QVERIFY(!h.waitFor("done 0 1"));
        QCOMPARE(doneEvents(*h.log), (QStringList{"done 0 3", "done 1 1"}));
        QVERIFY(h.traces.lines().contains(QStringLiteral("  reply ignored : id=%1 process=4").arg(strayCmd)));
        QVERIFY(h.traces.lines().contains("slotTimeOut : 1\n"));
    }

    // A device that is slow to acknowledge data blocks still sends the sector's status after
    // the last block's reply, so the update completes without a retry.
    void lateDataRepliesStillComplete()
    {
        SimSettings settings = EngineHarness::quickSettings();
        settings.faults.delay.push_back({eCmd_UpdateDataTransmit, 20});
        EngineHarness h(settings);
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(startUpdate(h));
        QVERIFY2(h.waitFor("done 0 10", 60000), qPrintable(h.log->events.join(", ")));
        QCOMPARE(h.log->count("request 7"), 272);
        QString why;
        QVERIFY2(flashMatchesImage(*h.engine, h.device->state(), &why), qPrintable(why));
    }

    void droppedDataReplyIsSentAgain()
    {
        EngineHarness h(withFaults({}, {{"data", 5}}));
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(startUpdate(h));
        QVERIFY(h.waitFor("done 0 10", 60000));
        QVERIFY(h.traces.lines().contains("slotTimeOut : 7\n"));
        QCOMPARE(h.log->count("request 7"), 273);
        QCOMPARE(h.log->filtered("progress "), progressValues(1, 272));
        QString why;
        QVERIFY2(flashMatchesImage(*h.engine, h.device->state(), &why), qPrintable(why));
    }

    void portNeverFoundAfterFiveSearches()
    {
        SimSettings settings = EngineHarness::quickSettings();
        settings.faults.noReturnAfterEntry = true;
        EngineHarness h(settings);
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(startUpdate(h));
        QVERIFY(!h.waitFor("done 0 3"));
        h.settle();
        QCOMPARE(doneEvents(*h.log), QStringList{"done 1 3"});
        QCOMPARE(h.log->count("request 3"), 5);
        QCOMPARE(h.traces.lines().count("--- searchPort"), 5);
    }

    void handshakeFailures_data()
    {
        QTest::addColumn<SimSettings>("settings");
        // 0: the failing reply ends the poll, after however many ticks passed before it came.
        QTest::addColumn<int>("modelRequests");
        // Neither answer: the model name is asked five times, then the poll gives up.
        QTest::newRow("no model name") << withFaults({}, {{"model", 0}, {"entry", 0}}) << 5;
        // The entry answer comes without the model name before it.
        QTest::newRow("entry answer first") << withFaults({}, {{"model", 1}}) << 0;
        // A failed model name, with the entry answer following it.
        QTest::newRow("model name NG") << withFaults({{"model", 1}}) << 0;
        QTest::newRow("entry NG") << withFaults({{"entry", 1}}) << 0;
        // A failed model name that comes after a few poll ticks, as on a busy machine.
        SimSettings slowNg = withFaults({{"model", 1}});
        slowNg.faults.delay.push_back({eCmd_ModelName, 25});
        QTest::newRow("model name NG, late") << slowNg << 0;
    }

    void handshakeFailures()
    {
        QFETCH(SimSettings, settings);
        QFETCH(int, modelRequests);
        // timer2 (61 s) expires within the wait below, so a second report would show.
        CommandManager::setTimeScaleForTesting(0.01);
        EngineHarness h(settings);
        CommandManager::setTimeScaleForTesting(0.01);
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(startUpdate(h));
        QVERIFY(!h.waitFor("done 0 1"));
        QTest::qWait(61000 * 0.01 + 200);
        h.settle();
        QCOMPARE(doneEvents(*h.log), (QStringList{"done 0 3", "done 1 4"}));
        // The poll ticks every 10 ms at this scale, so a slow machine may ask again before the
        // reply arrives; what must hold is that nothing is asked after the failure.
        const int modelAsked = h.log->count("request 4");
        if (modelRequests > 0)
            QCOMPARE(modelAsked, modelRequests);
        else
            QVERIFY(modelAsked >= 1 && modelAsked <= 5);
        QVERIFY2(h.log->events.lastIndexOf("request 4") < h.log->events.indexOf("done 1 4"),
                 qPrintable(h.log->events.join(", ")));
        QVERIFY(!h.traces.lines().contains("slotTimeOut2 : 4\n"));
    }

    void noDriver()
    {
        EngineHarness h;
        h.engine.reset();
        uninstallDriver();
        CommandManager engine;
        SignalLog log(&engine);
        QVERIFY(!engine.isDriverAvailable());
        engine.startTask(eTask_ReadVersion);
        QCOMPARE(log.events, (QStringList{"done 1 3", "done2 1 3"}));
    }

    // Cases the design left without any report; each must end with a failure the front end
    // turns into its error message.
    void unwalkableImages_data()
    {
        QTest::addColumn<std::vector<AreaDescription>>("areas");
        QTest::addColumn<QString>("failure");
        QTest::newRow("area without sectors")
            << std::vector<AreaDescription>{makeArea("BOOT", "V2.00 ", 4096, {})} << "done 1 6";
        QTest::newRow("sector without data")
            << std::vector<AreaDescription>{makeArea("BOOT", "V2.00 ", 4096, {0})} << "done 1 6";
    }

    void unwalkableImages()
    {
        QFETCH(std::vector<AreaDescription>, areas);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        ImageDescription image;
        image.areas = areas;
        const QString path = writeImage(dir, image);
        QVERIFY(!path.isEmpty());
        EngineHarness h;
        QVERIFY(h.engine->loadUpdateFile(path));
        QVERIFY(startUpdate(h));
        QVERIFY(!h.waitFor("done 0 10"));
        h.settle();
        QCOMPARE(doneEvents(*h.log).last(), failure);
        QCOMPARE(h.log->count(failure), 1);
    }

    void updateWithNothingSelectedFailsAtOnce()
    {
        SimSettings settings = EngineHarness::quickSettings();
        SimDeviceState state = SimDeviceState::fresh(settings);
        state.areas = {{"BOOT", "V2.00 "}, {"MAIN", "V2.00 "}};
        EngineHarness h(settings, state);
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(startUpdate(h));
        QVERIFY(!h.engine->hasAreasToUpdate());
        QCOMPARE(h.engine->progressTotal(), 0);
        QCOMPARE(h.log->events, (QStringList{"done 1 5", "done2 1 5"}));
        QVERIFY(h.device->state().mode == SimDeviceState::Mode::Normal);
    }

    // The restart finds the interface only at the fifth port search; the exhausted poll count of
    // that same tick must not disarm the version request's time-out, or a lost version reply
    // leaves the run waiting for ever.
    void portFoundAtLastSearchKeepsTheVersionGuard()
    {
        SimSettings settings = withFaults({}, {{"version", 2}});
        settings.reentryMs = 2700;
        EngineHarness h(settings);
        // Searches at 600 ms intervals; the device returns between the fourth and fifth.
        CommandManager::setTimeScaleForTesting(0.2);
        QVERIFY(h.loadEmbeddedImage());
        h.engine->startTask(eTask_ReadVersion);
        QVERIFY(h.waitFor("done 0 1"));
        h.log->events.clear();
        h.engine->startTask(eTask_Restart);
        QVERIFY2(h.waitFor("done 0 3", 10000), qPrintable(h.log->events.join(", ")));
        QCOMPARE(h.log->count("request 3"), 5);
        // The version reply is lost: its time-out must end the run.
        QTRY_VERIFY_WITH_TIMEOUT(h.log->events.contains("done 1 1"), 10000);
        QCOMPARE(h.log->count("done 1 1"), 1);
        QVERIFY(!h.traces.lines().contains(QRegularExpression("^  wait unguarded")));
    }

    // An area written in two steps whose write reply is lost: the first write used up the erase,
    // so the retry must erase again before it writes, and still give up after its tries.
    void lostTwoStepWriteReplyIsRetriedFromTheErase_data()
    {
        QTest::addColumn<Rules>("ng");
        QTest::addColumn<Rules>("drop");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("writes");
        QTest::newRow("reply lost once") << Rules{} << Rules{{"update", 1}}
                                         << "done 0 10" << 3;
        QTest::newRow("write refused twice") << Rules{{"update", 1}, {"update", 2}}
                                             << Rules{} << "done 0 10" << 4;
        QTest::newRow("write refused three times")
            << Rules{{"update", 1}, {"update", 2}, {"update", 3}} << Rules{}
            << "done 1 14" << 3;
    }

    void lostTwoStepWriteReplyIsRetriedFromTheErase()
    {
        QFETCH(Rules, ng);
        QFETCH(Rules, drop);
        QFETCH(QString, end);
        QFETCH(int, writes);
        QTemporaryDir dir;
        ImageDescription image;
        image.areas = {makeArea("dice", "V2.00 ", 256, {512, 300})};
        const QString path = writeImage(dir, image);
        QVERIFY(!path.isEmpty());
        SimSettings settings = withFaults(ng, drop);
        settings.areas = {"dice"};
        EngineHarness h(settings);
        QVERIFY(h.engine->loadUpdateFile(path));
        QVERIFY(startUpdate(h));
        QTRY_VERIFY_WITH_TIMEOUT(h.log->events.contains(end), 20000);
        h.settle();
        QCOMPARE(h.log->count("request 14"), writes);
        // Every write went to freshly erased flash.
        const QStringList requests = h.log->filtered("request 1");
        for (int i = 0; i < requests.size(); ++i) {
            if (requests.at(i) == "request 14")
                QVERIFY2(i > 0 && requests.at(i - 1) == "request 13", "a write without an erase before it");
        }
        if (end == "done 0 10") {
            QVERIFY(!h.log->hasFailure());
            QString why;
            QVERIFY2(flashMatchesImage(*h.engine, h.device->state(), &why), qPrintable(why));
        } else {
            QCOMPARE(h.log->count(end), 1);
        }
    }

    // A device that needs exactly its declared flash time is in time: no sector is erased and
    // written twice.
    void flashWorkOfTheDeclaredLengthIsInTime_data()
    {
        QTest::addColumn<QByteArray>("area");
        QTest::addColumn<QString>("step");
        QTest::newRow("erase and write") << QByteArray("MAIN") << "request 9";
        QTest::newRow("erase, then write") << QByteArray("dice") << "request 14";
    }

    void flashWorkOfTheDeclaredLengthIsInTime()
    {
        QFETCH(QByteArray, area);
        QFETCH(QString, step);
        QTemporaryDir dir;
        ImageDescription image;
        image.areas = {makeArea(area, "V2.00 ", 256, {256, 256, 256})};
        const QString path = writeImage(dir, image);
        QVERIFY(!path.isEmpty());
        SimSettings settings = EngineHarness::quickSettings();
        settings.areas = {area};
        settings.flash = SimFlashTiming::Realistic;
        settings.flashScale = EngineHarness::kTimeScale; // the engine's time-outs run at this scale too
        settings.link = SimLinkSpeed::FullSpeed;       // the reply takes its frame to come back
        EngineHarness h(settings);
        QVERIFY(h.engine->loadUpdateFile(path));
        QVERIFY(startUpdate(h));
        QVERIFY(h.waitFor("done 0 10", 30000));
        QCOMPARE(h.log->count(step), 3);
        QVERIFY(!h.traces.lines().contains(QRegularExpression("^slotTimeOut")));
    }

    // A receiver that asks for a retry of a refused checksum gets the area written again from
    // its first sector, the progress going back to the area's start.
    void checksumRetryRewritesTheArea()
    {
        EngineHarness h(withFaults({{"checksum", 1}}));
        QVERIFY(h.loadEmbeddedImage());
        h.log->retryAnswer = [](bool error, int reqId) { return error && reqId == eCmd_ChecksumNotify ? 1 : 0; };
        QVERIFY(startUpdate(h));
        // The refusal is itself a failure report; wait past it for the end of the rewrite.
        QTRY_VERIFY_WITH_TIMEOUT(h.log->events.contains("done 0 10"), 60000);
        QCOMPARE(h.log->count("done 1 10"), 1);
        QCOMPARE(h.log->filtered("progress "), progressValues(1, 16) + progressValues(1, 272));
        QString why;
        QVERIFY2(flashMatchesImage(*h.engine, h.device->state(), &why), qPrintable(why));
    }

    // Any other refused step asked to be retried starts the whole update again.
    void retryRestartsTheUpdate()
    {
        EngineHarness h(withFaults({{"data", 1}, {"data", 2}, {"data", 3}}));
        QVERIFY(h.loadEmbeddedImage());
        h.log->retryAnswer = [](bool error, int reqId) { return error && reqId == eCmd_UpdateDataTransmit ? 1 : 0; };
        QVERIFY(startUpdate(h));
        // The first failure is itself a "done 1 7"; wait past it for the end of the second run.
        QTRY_VERIFY_WITH_TIMEOUT(h.log->events.contains("done 0 10"), 60000);
        QCOMPARE(h.log->count("done 1 7"), 1);
        QCOMPARE(h.log->count("request 2"), 2);
        QCOMPARE(h.log->filtered("progress "), progressValues(1, 272));
        QString why;
        QVERIFY2(flashMatchesImage(*h.engine, h.device->state(), &why), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(tst_EngineFailures)
#include "tst_EngineFailures.moc"
