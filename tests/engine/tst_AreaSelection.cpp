// Version reading and area selection, and the reply entry that delivers the device's versions.

#include "EngineHarness.h"

#include "messages/CommandIds.h"
#include "messages/DeviceProtocol.h"

#include <QTest>

// Each slot builds its own EngineHarness, so every case starts with a fresh device and engine.
class tst_AreaSelection : public QObject {
    Q_OBJECT

private slots:
    void parseVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::newRow("image form") << "V2.00 " << true << 2 << 0;
        QTest::newRow("no blank") << "V2.00" << true << 2 << 0;
        QTest::newRow("bare") << "1.05" << true << 1 << 5;
        QTest::newRow("two-digit major") << "V10.05" << true << 10 << 5;
        QTest::newRow("three-digit major") << "V123.4 " << true << 123 << 4;
        // Only two digits after the dot are read, so "1.234" gives minor 23.
        QTest::newRow("minor keeps two digits") << "1.234" << true << 1 << 23;
        // At least two minor digits are needed; a single digit makes the whole text invalid.
        QTest::newRow("too short") << "1.5" << false << 0 << 0;
        QTest::newRow("no dot") << "V200 " << false << 0 << 0;
        QTest::newRow("dot first") << ".100" << false << 0 << 0;
        QTest::newRow("letter before dot") << "Vx.00" << false << 0 << 0;
        QTest::newRow("second dot") << "V2.0.1" << false << 0 << 0;
        QTest::newRow("letters after dot") << "V2.ab" << false << 0 << 0;
        QTest::newRow("empty") << "" << false << 0 << 0;
    }

    void parseVersion()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, major);
        QFETCH(int, minor);
        int gotMajor = -1, gotMinor = -1;
        QCOMPARE(CommandManager::parseVersion(text, &gotMajor, &gotMinor), ok);
        if (ok) {
            QCOMPARE(gotMajor, major);
            QCOMPARE(gotMinor, minor);
        }
    }

    // The embedded image holds BOOT and MAIN at "V2.00 "; the device reports BOOT as given and
    // MAIN at the image's version.
    void needsUpdate_data()
    {
        QTest::addColumn<QByteArray>("deviceName");
        QTest::addColumn<QByteArray>("deviceVersion");
        QTest::addColumn<bool>("selected");
        QTest::newRow("same version") << QByteArray("BOOT") << QByteArray("V2.00 ") << false;
        QTest::newRow("older") << QByteArray("BOOT") << QByteArray("V1.00 ") << true;
        QTest::newRow("newer") << QByteArray("BOOT") << QByteArray("V3.00 ") << true;
        QTest::newRow("minor differs") << QByteArray("BOOT") << QByteArray("V2.01 ") << true;
        // The leading V and trailing blank do not matter: "2.00" reads as the same 2.0 as the
        // image's "V2.00 ", so nothing is selected.
        QTest::newRow("same, other spelling") << QByteArray("BOOT") << QByteArray("2.00") << false;
        QTest::newRow("two-digit major") << QByteArray("BOOT") << QByteArray("V12.00") << true;
        // An empty version cannot be parsed, and every unparsable version in these rows selects
        // the area.
        QTest::newRow("half written") << QByteArray("BOOT") << QByteArray("") << true;
        // A device that cannot state its version may hold a damaged area: it is rewritten.
        QTest::newRow("unreadable") << QByteArray("BOOT") << QByteArray("none") << true;
        QTest::newRow("garbage") << QByteArray("BOOT") << QByteArray("garbage") << true;
        QTest::newRow("no minor") << QByteArray("BOOT") << QByteArray("V2") << true;
        QTest::newRow("dash for dot") << QByteArray("BOOT") << QByteArray("V1-00") << true;
        // With the name in another case BOOT stays unselected although the version is older, so
        // area names are compared with case.
        QTest::newRow("name case differs") << QByteArray("boot") << QByteArray("V1.00 ") << false;
    }

    void needsUpdate()
    {
        QFETCH(QByteArray, deviceName);
        QFETCH(QByteArray, deviceVersion);
        QFETCH(bool, selected);
        SimSettings settings = EngineHarness::quickSettings();
        settings.areas = {deviceName, "MAIN"};
        SimDeviceState state = SimDeviceState::fresh(settings);
        // MAIN is reported at the image's version, so only the first area's result varies between
        // rows.
        state.areas = {{deviceName, deviceVersion}, {"MAIN", "V2.00 "}};
        EngineHarness h(settings, state);
        QVERIFY(h.loadEmbeddedImage());
        h.engine->startTask(eTask_ReadVersion);
        QVERIFY(h.waitFor("done 0 1"));
        QCOMPARE(h.engine->deviceVersions().first().version, QString::fromLatin1(deviceVersion));

        // Index 1 is MAIN at the same version, while 2 and -1 lie outside the two areas; all of
        // them must answer false.
        QCOMPARE(h.engine->needsUpdate(0), selected);
        QVERIFY(!h.engine->needsUpdate(1));
        QVERIFY(!h.engine->needsUpdate(2));
        QVERIFY(!h.engine->needsUpdate(-1));
        h.engine->selectAreasToUpdate();
        QCOMPARE(h.engine->areas().at(0)->selected(), selected);
        QCOMPARE(h.engine->hasAreasToUpdate(), selected);
        // progressTotal counts only selected areas: 16 for BOOT alone, against 272 with both areas
        // in loadingSelectsEveryArea.
        QCOMPARE(h.engine->progressTotal(), selected ? 16 : 0);
    }

    void loadingSelectsEveryArea()
    {
        EngineHarness h;
        // A failed load leaves no areas and a zero progress total.
        QVERIFY(!h.engine->loadUpdateFile(QStringLiteral(":/no/such/file.bin")));
        QVERIFY(h.engine->areas().isEmpty());
        QCOMPARE(h.engine->progressTotal(), 0);
        QVERIFY(h.loadEmbeddedImage());
        QCOMPARE(h.engine->areas().size(), 2);
        QVERIFY(h.engine->areas().at(0)->selected() && h.engine->areas().at(1)->selected());
        QCOMPARE(h.engine->progressTotal(), 272);
        h.engine->clearUpdateFile();
        QVERIFY(h.engine->areas().isEmpty());
    }

    // Replies enter on the receive thread; what they carry reaches the engine only with the
    // posted event, and a reply of the wrong form leaves no result at all.
    void replyEntry()
    {
        EngineHarness h;
        const auto notified = [&h] {
            // Each reply that reaches the engine while no process runs leaves this trace line, so
            // the count tells how many replies were accepted.
            return h.traces.lines().count(QStringLiteral("<--- notify -- eProcess_None"));
        };
        std::vector<uchar> data = buildUpdateDataReply(0, 1);
        // Inserting before the last byte makes the reply one byte longer than its form allows.
        data.insert(data.end() - 1, 0x00); // one byte too many
        h.engine->onReply(eCmd_UpdateDataTransmit, data.data(), int(data.size()));
        // A null buffer, a zero length, the unknown id 99 and a reply under the wrong command must
        // all be discarded as well.
        h.engine->onReply(eCmd_UpdateDataTransmit, nullptr, 16);
        h.engine->onReply(eCmd_UpdateDataTransmit, data.data(), 0);
        h.engine->onReply(99, data.data(), int(data.size()));
        h.engine->onReply(eCmd_Restart, data.data(), int(data.size()));
        // Delivering posted events here means any accepted reply would already have notified.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(notified(), 0);

        const std::vector<uchar> good = buildUpdateDataReply(0, 1);
        h.engine->onReply(eCmd_UpdateDataTransmit, good.data(), int(good.size()));
        // The data reply carries no versions, so the list stays empty.
        QVERIFY(h.engine->deviceVersions().isEmpty());
        const std::vector<uchar> versions = buildVersionNumberReply(0, {{"BOOT", "V9.99"}, {"MAIN", "V8.88"}});
        h.engine->onReply(eCmd_VersionNumber, versions.data(), int(versions.size()));
        // Not before the event has been delivered.
        QVERIFY(h.engine->deviceVersions().isEmpty());
        QCoreApplication::sendPostedEvents();
        // Each of the two good replies notifies once after delivery.
        QCOMPARE(notified(), 2);
        QCOMPARE(h.engine->deviceVersions().size(), 2);
        QCOMPARE(h.engine->deviceVersions().at(1).version, QStringLiteral("V8.88"));
    }
};

QTEST_GUILESS_MAIN(tst_AreaSelection)
#include "tst_AreaSelection.moc"
