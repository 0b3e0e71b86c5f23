// The engine's three tasks against the virtual KX40T: reading the versions, the whole update of
// the embedded image with every signal in its order, the restart, the single-area and the
// erase-then-write paths, and the trace of one data block.

#include "EngineHarness.h"
#include "ImageFixtures.h"

#include "drivers/sim/CaptureImage.h"
#include "messages/CommandIds.h"
#include "updatefile/UFAreaData.h"
#include "updatefile/UFSector.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// The events of an update from the version read of task 1 on, as the image says they must come.
QStringList expectedUpdateTail(const CommandManager& engine, bool compound)
{
    QStringList e{"done 0 1"};
    if (compound)
        e << "request 12" << "done 0 12";
    int progress = 0;
    const QList<const UFAreaData*> areas = engine.areas();
    for (int a = 0; a < areas.size(); ++a) {
        const UFAreaData* area = areas[a];
        if (!area->selected())
            continue;
        const bool separate = area->areaName().compare(QLatin1String("dice"), Qt::CaseInsensitive) == 0;
        e << "request 5" << "done 0 5";
        for (int s = 0; s < area->sectorListSize(); ++s) {
            e << "request 6" << "done 0 6";
            for (int b = 0; b < area->sector(s)->blockCount(); ++b) {
                e << "request 7" << QStringLiteral("data %1 %2 %3").arg(a + 1).arg(s).arg(b) << "done 0 7"
                  << QStringLiteral("progress %1").arg(++progress);
            }
            e << "request 8" << "done 0 8";
            if (separate)
                e << "request 13" << "done 0 13" << "request 14" << "done 0 14";
            else
                e << "request 9" << "done 0 9";
        }
        e << "request 10";
    }
    e << "done 0 10";
    return e;
}

QStringList withoutTwoArgDone(const QStringList& events)
{
    QStringList out;
    for (const QString& e : events) {
        if (!e.startsWith(QLatin1String("done2 ")))
            out.append(e);
    }
    return out;
}

// The events from the last occurrence of `from` on.
QStringList tailFrom(const QStringList& events, const QString& from)
{
    const int at = static_cast<int>(events.lastIndexOf(from));
    return at < 0 ? QStringList() : events.mid(at);
}

} // namespace

class tst_EngineUpdate : public QObject {
    Q_OBJECT

private:
    // Task 0 then the selection, as the dialog does at start.
    static bool readVersionsAndSelect(EngineHarness& h)
    {
        h.engine->startTask(eTask_ReadVersion);
        if (!h.waitFor("done 0 1"))
            return false;
        h.engine->selectAreasToUpdate();
        return true;
    }

private slots:
    void readVersionReportsPortThenVersions()
    {
        SimSettings settings = EngineHarness::quickSettings();
        SimDeviceState state = SimDeviceState::fresh(settings);
        state.areas = {{"BOOT", "V1.00 "}, {"MAIN", "V1.07 "}};
        EngineHarness h(settings, state);
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(h.engine->isDriverAvailable());

        h.engine->startTask(eTask_ReadVersion);
        QVERIFY(h.waitFor("done 0 1"));
        h.settle(100);
        QCOMPARE(h.log->events, (QStringList{"done 0 3", "done2 0 3", "request 1", "done 0 1", "done2 0 1"}));
        const QList<VersionRecord> versions = h.engine->deviceVersions();
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions[0].areaName, QStringLiteral("BOOT"));
        QCOMPARE(versions[0].version, QStringLiteral("V1.00 "));
        QCOMPARE(versions[1].areaName, QStringLiteral("MAIN"));
        QCOMPARE(versions[1].version, QStringLiteral("V1.07 "));
        QCOMPARE(h.engine->currentTask(), int(eTask_ReadVersion));
    }

    void updateWritesBothAreasInOrder()
    {
        EngineHarness h;
        QVERIFY(h.loadEmbeddedImage());
        QCOMPARE(h.engine->progressTotal(), 272);
        QVERIFY(readVersionsAndSelect(h));
        QVERIFY(h.engine->hasAreasToUpdate());
        QCOMPARE(h.engine->progressTotal(), 272);
        h.log->events.clear();

        h.traces.clear();
        h.engine->startTask(eTask_Update);
        QVERIFY2(h.waitFor("done 0 10", 60000), qPrintable(h.log->events.join(", ")));
        h.settle(200);

        const QStringList events = withoutTwoArgDone(h.log->events);
        // Update-mode entry, then the port search and the model-name handshake.
        QCOMPARE(events.first(), QStringLiteral("request 2"));
        const int portFound = static_cast<int>(events.indexOf("done 0 3"));
        QVERIFY(portFound > 1);
        for (int i = 1; i < portFound; ++i)
            QCOMPARE(events[i], QStringLiteral("request 3"));
        QCOMPARE(events[portFound + 1], QStringLiteral("request 4"));
        QCOMPARE(events[events.indexOf("done 0 1") - 1], QStringLiteral("request 1"));
        QCOMPARE(tailFrom(events, "done 0 1"), expectedUpdateTail(*h.engine, true));
        QCOMPARE(h.log->count("request 12"), 1);
        QVERIFY(!h.log->hasFailure());
        QCOMPARE(h.log->filtered("done2 "), QStringList(h.log->filtered("done ")).replaceInStrings("done ", "done2 "));

        QString why;
        QVERIFY2(flashMatchesImage(*h.engine, h.device->state(), &why), qPrintable(why));

        // The trace of the first data block, in the order given. Received-byte lines come from
        // the receive thread: the first block's answer after its request went out (a fast
        // device may answer before the time-out is armed) and before the reply is taken. The
        // second block leaves as soon as the first is answered, so its answer may be traced
        // anywhere after that.
        const QStringList lines = h.traces.lines();
        const int first = static_cast<int>(lines.indexOf("\n*** process -- eProcess_UpdateDataTransmit sect=0 block=0"));
        QVERIFY(first >= 0);
        QStringList block;
        int answers = 0;
        for (int i = first; i < lines.size() && block.size() < 6; ++i) {
            if (!lines[i].startsWith(QLatin1String("  RX: ")))
                block.append(lines[i]);
            else if (answers++ == 0)
                QVERIFY2(block.size() >= 2 && block.size() <= 3, "the answer traced outside the wait for it");
            else
                QVERIFY2(block.size() >= 4, "the next block's answer traced before that block was sent");
        }
        QCOMPARE(block, (QStringList{
                            "\n*** process -- eProcess_UpdateDataTransmit sect=0 block=0",
                            "---> request -- eCmd_UpdateDataTransmit area=0 sector=0 block=0",
                            "  startTimeOut1 : id=7 time=5000",
                            "  stopTimeOut1 : id=7",
                            "<--- notify -- eCmd_UpdateDataTransmit",
                            "\n*** process -- eProcess_UpdateDataTransmit sect=0 block=1",
                        }));
    }

    // Within a sector the next block is already on its way to the device when the engine
    // reports the block just answered: the front end's handling of it does not hold it back.
    void nextBlockLeavesBeforeTheAnswerIsReported()
    {
        EngineHarness h;
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(readVersionsAndSelect(h));
        int answered = 0;
        int checked = 0;
        int ahead = 0;
        QObject::connect(h.engine.get(), &CommandManager::updateDataTransmitted, h.log.get(),
                         [&](int area, int sector, int block) {
                             ++answered;
                             const UFSector* s = h.engine->areas().at(area - 1)->sector(sector);
                             if (s == nullptr || block + 1 >= s->blockCount() || ahead < checked)
                                 return; // the sector's last block, or one already came late
                             ++checked;
                             // The GUI thread is held here; only a block already handed over arrives.
                             QDeadlineTimer deadline(2000);
                             while (h.device->dataBlocksSeen() <= answered && !deadline.hasExpired())
                                 QThread::usleep(50);
                             if (h.device->dataBlocksSeen() > answered)
                                 ++ahead;
                         });
        h.engine->startTask(eTask_Update);
        QVERIFY(h.waitFor("done 0 10", 60000));
        QVERIFY(!h.log->hasFailure());
        QCOMPARE(ahead, checked);
        QVERIFY(checked > 200);
    }

    void restartReadsTheNewVersions()
    {
        EngineHarness h;
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(readVersionsAndSelect(h));
        h.engine->startTask(eTask_Update);
        QVERIFY(h.waitFor("done 0 10", 60000));
        h.log->events.clear();

        h.engine->startTask(eTask_Restart);
        QVERIFY(h.waitFor("done 0 1"));
        h.settle(100);
        const QStringList events = withoutTwoArgDone(h.log->events);
        QCOMPARE(events.first(), QStringLiteral("request 11"));
        QCOMPARE(events.mid(events.size() - 3), (QStringList{"done 0 3", "request 1", "done 0 1"}));
        QCOMPARE(h.engine->currentTask(), int(eTask_Restart));
        const QList<VersionRecord> versions = h.engine->deviceVersions();
        QCOMPARE(versions.size(), 2);
        for (const VersionRecord& v : versions)
            QCOMPARE(v.version, QStringLiteral("V2.00 "));
    }

    void oneSelectedAreaSkipsTheCompoundMetadata()
    {
        SimSettings settings = EngineHarness::quickSettings();
        SimDeviceState state = SimDeviceState::fresh(settings);
        state.areas = {{"BOOT", "V2.00 "}, {"MAIN", "V1.00 "}};
        EngineHarness h(settings, state);
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(readVersionsAndSelect(h));
        QCOMPARE(h.engine->progressTotal(), 256);
        h.log->events.clear();

        h.engine->startTask(eTask_Update);
        QVERIFY(h.waitFor("done 0 10", 60000));
        h.settle(100);
        QCOMPARE(h.log->count("request 12"), 0);
        QCOMPARE(tailFrom(withoutTwoArgDone(h.log->events), "done 0 1"), expectedUpdateTail(*h.engine, false));
        QCOMPARE(h.engine->currentArea(), 2);
        QString why;
        QVERIFY2(flashMatchesImage(*h.engine, h.device->state(), &why), qPrintable(why));
        QVERIFY(h.device->state().flash.count(0) == 0); // BOOT's sectors were left alone
    }

    void diceAreaIsErasedThenWritten()
    {
        QTemporaryDir dir;
        ImageDescription image;
        // A short last block in the first sector, an exact multiple in the second.
        image.areas.push_back(makeArea("Dice", "V2.00 ", 1024, {3000, 2048}, 40));
        const QString path = writeImage(dir, image);
        QVERIFY(!path.isEmpty());

        SimSettings settings = EngineHarness::quickSettings();
        settings.areas = {"Dice"};
        EngineHarness h(settings);
        QVERIFY(h.engine->loadUpdateFile(path));
        QVERIFY(readVersionsAndSelect(h));
        QCOMPARE(h.engine->progressTotal(), 5);
        h.log->events.clear();

        h.engine->startTask(eTask_Update);
        QVERIFY2(h.waitFor("done 0 10", 30000), qPrintable(h.log->events.join(", ")));
        h.settle(100);
        QCOMPARE(h.log->count("request 9"), 0);
        QCOMPARE(tailFrom(withoutTwoArgDone(h.log->events), "done 0 1"), expectedUpdateTail(*h.engine, false));
        QString why;
        QVERIFY2(flashMatchesImage(*h.engine, h.device->state(), &why), qPrintable(why));
    }

    // What the engine alone puts on the wire during a whole update is the embedded image.
    void captureRebuildsTheEmbeddedImage()
    {
        QTemporaryDir dir;
        const QString capturePath = dir.filePath("capture.txt");
        EngineHarness h;
        QString error;
        QVERIFY2(h.device->setCaptureFile(capturePath, &error), qPrintable(error));
        QVERIFY(h.loadEmbeddedImage());
        QVERIFY(readVersionsAndSelect(h));
        h.engine->startTask(eTask_Update);
        QVERIFY(h.waitFor("done 0 10", 60000));

        // The capture's writer runs on processor time nobody else wants; on a busy machine its
        // last lines reach the file a while after the engine is done.
        QByteArray rebuilt;
        QTRY_VERIFY2_WITH_TIMEOUT(rebuildImageFromCaptureFile(capturePath, &rebuilt, &error), qPrintable(error), 30000);
        QFile embedded(QStringLiteral(":/upd_mini_boot_main.bin"));
        QVERIFY(embedded.open(QIODevice::ReadOnly));
        const QByteArray expected = embedded.readAll();
        QCOMPARE(rebuilt.size(), expected.size());
        QVERIFY(rebuilt == expected);
    }
};

QTEST_GUILESS_MAIN(tst_EngineUpdate)
#include "tst_EngineUpdate.moc"
