// Several virtual KX40Ts behind one driver component: which units a search lists under a
// selector, what it says when none matches, the unit a component keeps to once its port has
// opened, and the per-unit capture and state files.

#include "drivers/sim/SimDriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

std::vector<std::shared_ptr<SimDevice>> makeUnits(int count)
{
    std::vector<std::shared_ptr<SimDevice>> units;
    for (int n = 1; n <= count; ++n) {
        SimSettings s;
        s.reentryMs = 10;
        s.serial = QStringLiteral("TRAY-%1").arg(n).toLatin1();
        units.push_back(std::make_shared<SimDevice>(s));
    }
    return units;
}

int listedKx40ts(kxusb::IUsbDeviceManager* manager)
{
    kxusb::UsbDeviceList list{0, nullptr};
    if (manager->enumDevices(&list) != kxcom::S_OK)
        return -1;
    int found = 0;
    for (std::uint32_t i = 0; i < list.count; ++i)
        found += kxusb::usbRecordMatches(list, i) ? 1 : 0;
    kxcom::CoTaskMemFree(list.records);
    return found;
}

} // namespace

class TestSimUnits : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void selection_data();
    void selection();
    void keepsToTheOpenedUnit();
    void unitFiles_data();
    void unitFiles();
    void runsSideBySide_data();
    void runsSideBySide();
};

void TestSimUnits::cleanup()
{
    setSimDeviceSelector(QString());
    setCurrentSimDevices({});
}

void TestSimUnits::selection_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<int>("away");            // a unit off the bus, from 1; 0: none
    QTest::addColumn<QStringList>("listed");  // locations listSimUnits gives
    QTest::addColumn<QString>("problem");

    QTest::newRow("no selector") << "" << 0 << QStringList{"sim-1", "sim-2", "sim-3"} << "";
    QTest::newRow("by location") << "sim-2" << 0 << QStringList{"sim-2"} << "";
    QTest::newRow("by serial, blanks around") << " TRAY-3 " << 0 << QStringList{"sim-3"} << "";
    QTest::newRow("no selector, one away") << "" << 2 << QStringList{"sim-1", "sim-3"} << "";
    QTest::newRow("nothing matches") << "1-4.2" << 0 << QStringList{}
                                     << "No KX40T matches \"1-4.2\"; connected: sim-1, sim-2, sim-3.";
    QTest::newRow("the chosen one away") << "sim-2" << 2 << QStringList{}
                                         << "No KX40T matches \"sim-2\"; connected: sim-1, sim-3.";
    QTest::newRow("a location is not a serial") << "sim-02" << 0 << QStringList{}
                                                << "No KX40T matches \"sim-02\"; connected: sim-1, sim-2, sim-3.";
}

void TestSimUnits::selection()
{
    QFETCH(QString, selector);
    QFETCH(int, away);
    QFETCH(QStringList, listed);
    QFETCH(QString, problem);
    std::vector<std::shared_ptr<SimDevice>> units = makeUnits(3);
    if (away)
        units[size_t(away - 1)]->unplug();
    setCurrentSimDevices(units);
    setSimDeviceSelector(selector);

    kxusb::IUsbDeviceManager* manager = createSimDeviceManager(units);
    QCOMPARE(listedKx40ts(manager), int(listed.size()));
    QCOMPARE(lastSimSelectionProblem(), problem);
    manager->Release();

    QList<SimUnitInfo> found;
    QString error;
    QVERIFY2(listSimUnits(&found, &error), qPrintable(error));
    QStringList locations;
    for (const SimUnitInfo& u : found) {
        locations << u.location;
        QCOMPARE(u.serial, QStringLiteral("TRAY-%1").arg(u.number));
        QCOMPARE(u.location, simUnitLocation(u.number - 1));
    }
    QCOMPARE(locations, listed);
}

// Once a unit's port has opened, a later search of the same component lists that unit alone,
// and nothing while it is away, even with others on the bus.
void TestSimUnits::keepsToTheOpenedUnit()
{
    std::vector<std::shared_ptr<SimDevice>> units = makeUnits(3);
    kxusb::IUsbDeviceManager* manager = createSimDeviceManager(units);
    QCOMPARE(listedKx40ts(manager), 3);

    // Listing alone pins nothing.
    units[0]->unplug();
    QCOMPARE(listedKx40ts(manager), 2);
    units[0]->plugIn();
    QCOMPARE(listedKx40ts(manager), 3);

    kxusb::IUsbDevice* device = nullptr;
    QCOMPARE(manager->getDevice(1, &device), kxcom::S_OK); // sim-2
    kxusb::IUsbBulkPort* port = nullptr;
    QCOMPARE(device->getPort(0, &port), kxcom::S_OK);
    port->Release();
    device->Release();

    QCOMPARE(listedKx40ts(manager), 1);
    units[1]->unplug();
    QCOMPARE(listedKx40ts(manager), 0);
    QCOMPARE(lastSimSelectionProblem(), QString()); // away, not unmatched
    units[1]->plugIn();
    QCOMPARE(listedKx40ts(manager), 1);
    // The one listed is sim-2: it is the unit whose absence empties the list.
    units[0]->unplug();
    units[2]->unplug();
    QCOMPARE(listedKx40ts(manager), 1);

    // Another component starts afresh.
    kxusb::IUsbDeviceManager* other = createSimDeviceManager(units);
    units[0]->plugIn();
    QCOMPARE(listedKx40ts(other), 2);
    other->Release();
    manager->Release();
}

void TestSimUnits::unitFiles_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("capture");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("files");  // made in the folder; empty with an error
    QTest::addColumn<QString>("error");

    QTest::newRow("one unit, plain names") << "" << "c.txt" << "s.json" << "" << QStringList{"c.txt", "s.json"} << "";
    QTest::newRow("one unit, numbered") << "" << "c%n.txt" << "" << "" << QStringList{"c1.txt"} << "";
    QTest::newRow("three units") << "devices=3" << "c%n.txt" << "s%n.json" << ""
                                 << QStringList{"c1.txt", "c2.txt", "c3.txt", "s1.json", "s2.json", "s3.json"} << "";
    QTest::newRow("state only") << "devices=2" << "" << "s%n.json" << "" << QStringList{"s1.json", "s2.json"} << "";
    // A run on one unit never opens the others, so it leaves their files to the runs on them.
    QTest::newRow("one chosen by location") << "devices=3" << "c%n.txt" << "s%n.json" << "sim-2"
                                            << QStringList{"c2.txt", "s2.json"} << "";
    QTest::newRow("one chosen by serial") << "devices=3,3:serial=TRAY-7" << "c%n.txt" << "s%n.json" << "TRAY-7"
                                          << QStringList{"c3.txt", "s3.json"} << "";
    // Nothing to update: the units are all there as before, to be named in the refusal.
    QTest::newRow("none chosen") << "devices=2" << "" << "s%n.json" << "sim-5" << QStringList{"s1.json", "s2.json"}
                                 << "";
    QTest::newRow("shared capture refused") << "devices=2" << "c.txt" << "" << "" << QStringList{}
                                            << "KX40T_SIM_CAPTURE: \"@/c.txt\": with 2 devices the path must hold %n";
    QTest::newRow("shared state refused") << "devices=2" << "c%n.txt" << "s.json" << "" << QStringList{}
                                          << "KX40T_SIM_STATE: \"@/s.json\": with 2 devices the path must hold %n";
    QTest::newRow("bad settings") << "devices=2,2:link=warp" << "" << "" << "" << QStringList{}
                                  << "KX40T_SIM: \"2:link=warp\"";
}

void TestSimUnits::unitFiles()
{
    QFETCH(QString, settings);
    QFETCH(QString, capture);
    QFETCH(QString, state);
    QFETCH(QString, selector);
    QFETCH(QStringList, files);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto inDir = [&](const QString& name) { return name.isEmpty() ? name : dir.filePath(name); };

    QString why;
    const std::vector<std::shared_ptr<SimDevice>> units =
        createSimUnits(settings, inDir(capture), inDir(state), &why, selector);
    if (!error.isEmpty()) {
        QVERIFY(units.empty());
        QVERIFY2(why.startsWith(QString(error).replace(QLatin1Char('@'), dir.path())), qPrintable(why));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QVERIFY2(!units.empty(), qPrintable(why));
    QStringList made = QDir(dir.path()).entryList(QDir::Files);
    made.removeIf([](const QString& f) { return f.endsWith(QLatin1String(".lock")); });
    QCOMPARE(made, files);
}

void TestSimUnits::runsSideBySide_data()
{
    QTest::addColumn<QString>("first");   // selector of the run that holds its units first
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("bothRun");

    QTest::newRow("two units, one each") << "sim-1" << "sim-2" << true;
    QTest::newRow("by serial and by location") << "KXSIM0003" << "sim-1" << true;
    QTest::newRow("the same unit twice") << "sim-2" << "KXSIM0002" << false;
    QTest::newRow("all units, then one") << "" << "sim-3" << false;
}

// Two runs on different units of one description, as kx40t-update --all starts them: each holds
// only its own unit's state file, so both can start; two on the same unit cannot.
void TestSimUnits::runsSideBySide()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, bothRun);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString state = dir.filePath(QStringLiteral("s%n.json"));
    const QString capture = dir.filePath(QStringLiteral("c%n.txt"));

    QString why;
    const auto held = createSimUnits(QStringLiteral("devices=3"), capture, state, &why, first);
    QVERIFY2(!held.empty(), qPrintable(why));
    why.clear();
    const auto other = createSimUnits(QStringLiteral("devices=3"), capture, state, &why, second);
    QCOMPARE(!other.empty(), bothRun);
    if (!bothRun)
        QVERIFY2(why.contains(QLatin1String("is in use by another virtual KX40T")), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestSimUnits)
#include "tst_simunits.moc"
