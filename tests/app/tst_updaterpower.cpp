// The window and the computer around the update: the battery rule on Start, and logind's sleep
// inhibitor held while the device is written and given back when the update has ended, while
// the window is still open. logind and UPower are python-dbusmock's, on a private bus that
// this process takes for its system bus.

#include "MessageBoxAnswerer.h"

#include "app/UpdaterDlg.h"
#include "drivers/DriverSelection.h"
#include "drivers/sim/SimDriver.h"
#include "engine/CommandManager.h"
#include "messages/CommandIds.h"
#include "resources/Resources.h"
#include "tests/PrivateSystemBus.h"
#include "texts/UserTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper bound in milliseconds for each QTRY wait on the window and on the message boxes it opens.
constexpr int kWait = 30000;

// Finds a widget of the dialog by its object name and ends the whole test process with qFatal if
// it is missing, so a renamed widget fails at once instead of crashing later on a null pointer.
template <typename T>
T* child(QWidget* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

} // namespace

class TestUpdaterPower : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lowBatteryKeepsWindowReady();
    void inhibitorLastsAsLongAsTheWrite_data();
    void inhibitorLastsAsLongAsTheWrite();

private:
    // Makes a new simulated device with these settings the current one, then installs the Sim
    // driver; if the driver cannot be installed the process ends, since no test here can run
    // without it.
    void useDevice(const SimSettings& settings)
    {
        setCurrentSimDevice(std::make_shared<SimDevice>(settings));
        QString error;
        if (!installDriver(DriverChoice::Sim, &error))
            qFatal("virtual device: %s", qPrintable(error));
    }
    // The link and flash are instant so the write finishes quickly, and reentryMs is set to 100.
    static SimSettings quickDevice()
    {
        SimSettings settings;
        settings.link = SimLinkSpeed::Instant;
        settings.flash = SimFlashTiming::Instant;
        settings.reentryMs = 100;
        return settings;
    }
    // Counts the sleep inhibitors the logind mock currently holds; -1 means the listing failed,
    // which never matches the 0 or 1 the tests expect.
    int inhibitors() const
    {
        QList<ListedInhibitor> list;
        return bus.listInhibitors(&list) ? int(list.size()) : -1;
    }

    PrivateSystemBus bus;
    QTemporaryDir dir;
};

void TestUpdaterPower::initTestCase()
{
    kx40tInitResources();
    QVERIFY(dir.isValid());
    // Puts XDG_STATE_HOME inside the temporary directory, so anything stored under it stays out of
    // the real user's state and is removed with the test.
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    // Engine time-outs run at a tenth of their designed length.
    CommandManager::setTimeScaleForTesting(0.1);
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
    // Before anything in this process opens the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toLocal8Bit());
}

void TestUpdaterPower::init()
{
    QString error;
    // Each test gets a fresh logind mock, so no inhibitor left by an earlier test is counted; each
    // test starts UPower itself because the battery state differs from test to test.
    QVERIFY2(bus.startMock(QStringLiteral("logind"), QString(), &error), qPrintable(error));
}

void TestUpdaterPower::cleanup()
{
    // Stops both mocks, then clears the simulated device and uninstalls the driver, so the next
    // test installs its own.
    bus.stopMock(QStringLiteral("upower"));
    bus.stopMock(QStringLiteral("logind"));
    setCurrentSimDevice(nullptr);
    uninstallDriver();
}

// On a battery below the limit Start shows the warning, writes nothing and leaves the window
// ready; once on mains power, Start updates.
void TestUpdaterPower::lowBatteryKeepsWindowReady()
{
    QString error;
    // UPower mock on battery at 5 %, the figure the warning below quotes.
    QVERIFY2(bus.startUpower(true, 5.0, &error), qPrintable(error));
    useDevice(quickDevice());
    MessageBoxAnswerer boxes;
    UpdaterDlg dialog(false);
    dialog.show();
    // Records every command the dialog's manager requests, so the test can later show that
    // update-mode entry was never asked for.
    QSignalSpy requests(dialog.commandManagerForTesting(), &CommandManager::commandRequest);
    auto* start = child<QPushButton>(&dialog, "pushButton_start");
    // Qt ignores a click on a disabled button, so the click has to wait until Start is enabled.
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kWait);

    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts().size(), 1, kWait);
    QCOMPARE(boxes.texts().constFirst(),
             QStringLiteral("The computer's battery is too low (5 %). Connect it to power and press Start again."));
    QCOMPARE(boxes.boxes().constFirst().icon, QMessageBox::Warning);
    // After the answerer closes the box, a short wait lets any queued reaction to the click run,
    // so a late start of the update would show up in the checks below.
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxOpen(), kWait);
    QTest::qWait(300);
    QVERIFY(dialog.isVisible());
    QVERIFY(start->isEnabled());
    QCOMPARE(start->text(), QStringLiteral("Start"));
    // No request may be eCmd_UpdateModeEntry: the battery check must stop the update before the
    // device is touched.
    for (const QList<QVariant>& request : requests)
        QVERIFY(request.at(0).toInt() != eCmd_UpdateModeEntry);
    QCOMPARE(inhibitors(), 0);

    // Mains power now.
    bus.stopMock(QStringLiteral("upower"));
    // Same 5 % but on mains, so only the power source changes between the two clicks.
    QVERIFY2(bus.startUpower(false, 5.0, &error), qPrintable(error));
    QTest::mouseClick(start, Qt::LeftButton);
    // Start turning into Close marks the end of the update; a box count still at 1 shows the
    // second click raised no warning.
    QTRY_COMPARE_WITH_TIMEOUT(start->text(), QStringLiteral("Close"), kWait);
    QCOMPARE(boxes.texts().size(), 1);
    dialog.close();
}

void TestUpdaterPower::inhibitorLastsAsLongAsTheWrite_data()
{
    QTest::addColumn<bool>("onBattery");
    // On mains there is no note; on battery it is onBatteryText filled in with 50.
    QTest::addColumn<QString>("note");  // beside the status while writing
    QTest::newRow("mains") << false << QString();
    QTest::newRow("battery 50 %") << true << QString::fromLatin1(onBatteryText).arg(50);
}

// One inhibitor while blocks go out; none once "Completed!" shows, with the window still open.
void TestUpdaterPower::inhibitorLastsAsLongAsTheWrite()
{
    QFETCH(bool, onBattery);
    QFETCH(QString, note);
    QString error;
    QVERIFY2(bus.startUpower(onBattery, 50.0, &error), qPrintable(error));
    SimSettings settings = quickDevice();
    // Adds a delay fault on the data-transmit command, which lengthens the writing phase the
    // handler below samples.
    settings.faults.delay.push_back({eCmd_UpdateDataTransmit, 5});
    useDevice(settings);
    MessageBoxAnswerer boxes;
    UpdaterDlg dialog(false);
    dialog.show();
    auto* start = child<QPushButton>(&dialog, "pushButton_start");
    auto* status = child<QLabel>(&dialog, "label_status");
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kWait);
    // Before Start no inhibitor is held, so the one counted later must come from the dialog.
    QCOMPARE(inhibitors(), 0);

    // -1 means "not sampled yet". Sampling also stays open while inhibitors() returns -1, so a
    // failed listing is tried again on the next block.
    int whileWriting = -1;
    QString statusWhileWriting;
    QObject::connect(dialog.commandManagerForTesting(), &CommandManager::updateDataTransmitted, &dialog,
                     [&](int, int, int) {
                         // Only the first reported block is sampled, which is while the device is
                         // being written.
                         if (whileWriting < 0) {
                             whileWriting = inhibitors();
                             statusWhileWriting = status->text();
                         }
                     });
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(start->text(), QStringLiteral("Close"), kWait);
    QCOMPARE(whileWriting, 1);
    // On battery the note stands on its own line under "Executing...".
    if (note.isEmpty())
        QCOMPARE(statusWhileWriting, QStringLiteral("Executing..."));
    else
        QCOMPARE(statusWhileWriting, QStringLiteral("Executing...\n") + note);
    QCOMPARE(status->text(), QStringLiteral("Completed!"));
    // The status already reads "Completed!", yet the inhibitor is waited for (up to 5 s) while the
    // window is still open, which shows that its release does not depend on closing the window.
    QTRY_COMPARE_WITH_TIMEOUT(inhibitors(), 0, 5000);
    QVERIFY(dialog.isVisible());
    QVERIFY(boxes.texts().isEmpty());
    dialog.close();
}

QTEST_MAIN(TestUpdaterPower)
#include "tst_updaterpower.moc"
