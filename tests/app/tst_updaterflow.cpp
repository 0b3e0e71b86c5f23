// The updater window against the virtual KX40T: one case per outcome a user can meet.

#include "MessageBoxAnswerer.h"

#include "app/UpdaterDlg.h"
#include "drivers/DriverSelection.h"
#include "drivers/sim/SimDriver.h"
#include "engine/CommandManager.h"
#include "messages/CommandIds.h"
#include "records/History.h"
#include "resources/Resources.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <mutex>

namespace {

// These are the exact texts the tests compare against the labels and message boxes, character for
// character, line breaks included.
const QString kNotDetected = QStringLiteral(
    "Error: KX is not detected.\nPlease check the connection and reboot this software.");
const QString kNoDriver = QStringLiteral("Please install Velmor Brackwell USB Driver.");
const QString kLatest = QStringLiteral("The latest firmware is already installed.");
const QString kUpdateFailed = QStringLiteral(
    "Error: Update failed.\nPlease check the connection and reboot this software,\nThen try again.");
const QString kPleaseWait = QStringLiteral("Please wait until the update process is complete.");
const QString kCorrupted = QStringLiteral("Error: Update data is corrupted.");
const QString kTitle = QStringLiteral("KX40T Firmware Updater");
const QString kNotBackYet = QStringLiteral("Firmware written. Waiting for the interface to come back...");
const QString kNotBack = QStringLiteral(
    "The firmware was written, but the interface has not come back.\n"
    "Please reconnect it and run this software again to confirm the update.");
// The versions keep their trailing space. Together with the ": " prefix and " -> " separator, this
// gives the double space seen in rows such as ": V1.00  -> V2.00 ".
const QString kOld = QStringLiteral("V1.00 ");
const QString kNew = QStringLiteral("V2.00 ");
constexpr int kImageBlocks = 272; // BOOT 16 + MAIN 256 blocks of 4096 bytes
// Upper bound of 30 s for every polled condition and for waitForStatus.
constexpr int kWait = 30000;

// A missing object name stops the run with that name through qFatal, instead of returning null and
// crashing later in the test body.
template <typename T>
T* child(QWidget* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Records the status texts in the order the user sees them. The dialog changes the status
// just before it calls the engine, and the engine traces every step on the GUI thread, so a
// sample at every trace line and every engine signal misses no text.
class StatusRecorder : public QObject {
public:
    // Only one recorder may exist at a time, because the message handler reaches it through the
    // static instance. The recorder keeps a pointer to the status label, so it must be destroyed
    // before the dialog; the tests declare it after the dialog for that reason. The final sample()
    // records the text that is already showing.
    explicit StatusRecorder(UpdaterDlg* dialog)
        : status(child<QLabel>(dialog, "label_status"))
    {
        instance = this;
        previous = qInstallMessageHandler(&StatusRecorder::handler);
        CommandManager* engine = dialog->commandManagerForTesting();
        connect(engine, &CommandManager::commandRequest, this, [this] { sample(); });
        connect(engine, &CommandManager::commandDone, this, [this] { sample(); });
        connect(engine, &CommandManager::progressValueChanged, this, [this] { sample(); });
        sample();
    }
    // Puts the previous handler back before clearing instance, so no later message reaches a
    // recorder that is gone.
    ~StatusRecorder() override
    {
        qInstallMessageHandler(previous);
        instance = nullptr;
    }

    // Consecutive equal samples are collapsed into one entry, so each entry is a change the user
    // could see.
    QStringList texts;

    // True when wanted appears in the recorded texts in this order (others may come between).
    bool sawInOrder(const QStringList& wanted) const
    {
        int next = 0;
        for (const QString& text : texts) {
            if (next < wanted.size() && text == wanted[next])
                ++next;
        }
        return next == wanted.size();
    }

private:
    void sample()
    {
        const QString text = status->text();
        if (texts.isEmpty() || texts.last() != text)
            texts.append(text);
    }
    // Samples the label only when the message comes from the recorder's own thread, because a
    // QLabel must not be read from another thread. Messages that are not debug messages go on to
    // the previous handler. Debug messages are swallowed here and kept only in traceTail, and they
    // can arrive from any thread, hence the mutex.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (instance && QThread::currentThread() == instance->thread())
            instance->sample();
        if (!instance)
            return;
        if (type != QtDebugMsg) {
            if (instance->previous)
                instance->previous(type, context, message);
            return;
        }
        // Thousands of trace lines per update: keep the last ones for a failure report only.
        std::lock_guard<std::mutex> lock(traceMutex);
        traceTail.append(message);
        // Only the 60 most recent debug lines are kept. Each new line beyond that drops the oldest
        // one.
        if (traceTail.size() > 60)
            traceTail.removeFirst();
    }

    QLabel* status;
    QtMessageHandler previous = nullptr;
    static StatusRecorder* instance;

public:
    // These are public so that cleanup() can print and clear the tail after each test. The mutex
    // guards traceTail against handler calls from other threads.
    static std::mutex traceMutex;
    static QStringList traceTail;
};
StatusRecorder* StatusRecorder::instance = nullptr;
std::mutex StatusRecorder::traceMutex;
QStringList StatusRecorder::traceTail;

// Remembers whether a widget was ever enabled, and its text at that moment.
class EnableWatcher : public QObject {
public:
    // Qt delivers EnabledChange after the state has changed, so isEnabled() already holds the new
    // value. The filter returns false and never consumes the event. Only transitions to enabled
    // are recorded, so the list stays empty if the button is never enabled.
    explicit EnableWatcher(QPushButton* button)
    {
        button->installEventFilter(this);
    }
    QStringList enabledWithText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto* button = static_cast<QPushButton*>(watched);
            if (button->isEnabled())
                enabledWithText.append(button->text());
        }
        return false;
    }
};

// A label fades out (its text drawn transparent) and in as it blinks; it is never hidden.
bool faded(const QWidget* widget)
{
    // Blinking changes only the alpha of the WindowText colour, so a label with alpha 0 is faded
    // yet still visible and still takes its place in the layout.
    return widget->palette().color(QPalette::WindowText).alpha() == 0;
}

// Counts the times a label fades out, and the times it is hidden.
class BlinkCounter : public QObject {
public:
    // A palette change counts as a fade only when it leaves the text fully transparent, so fading
    // back in is not counted. Any Hide event counts, and the test requires that count to stay at
    // zero.
    explicit BlinkCounter(QWidget* widget) { widget->installEventFilter(this); }
    int fades = 0;
    int hides = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        if (event->type() == QEvent::PaletteChange && faded(static_cast<QWidget*>(watched)))
            ++fades;
        return false;
    }
};

// Message boxes are top-level widgets too, so this stays true while a box is open even after the
// dialog itself has hidden.
bool anyWindowVisible()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            return true;
    }
    return false;
}

} // namespace

class TestUpdaterFlow : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs initTestCase once, then each test slot between init and cleanup. Each slot runs
    // once per row of its _data function.
    void initTestCase();
    void init();
    void cleanup();

    void damagedImageEndsBeforeTouchingDevice_data();
    void damagedImageEndsBeforeTouchingDevice();
    void startupSearchFailure_data();
    void startupSearchFailure();
    void currentDeviceNeedsNoUpdate();
    void failedVersionReadBlanksRows();
    void areaRows_data();
    void areaRows();
    void unselectedAreaShowsNoArrowYetCounts();
    void deviceVersionShownAsPlainText_data();
    void deviceVersionShownAsPlainText();
    void fullUpdateWithStart();
    void autoStartBeginsAfterVersionsWithoutStartButton();
    void failureDuringUpdateClosesEveryWindow_data();
    void failureDuringUpdateClosesEveryWindow();
    void closingDuringUpdateIsRefused_data();
    void closingDuringUpdateIsRefused();
    void closePendingWhenUpdateCompletesGoesAhead();
    void aboutBoxDoesNotPauseUpdate();
    void restartedDeviceSlowToReturn_data();
    void restartedDeviceSlowToReturn();

private:
    std::shared_ptr<SimDevice> useDevice(const SimSettings& settings);
    static SimSettings quickDevice();
    std::unique_ptr<UpdaterDlg> makeDialog(bool autoStart = false);
    bool waitForStatus(UpdaterDlg* dialog, const QString& text);

    // One temporary directory for the whole run holds the state directory, the damaged images and
    // the capture files.
    QTemporaryDir dir;
};

void TestUpdaterFlow::initTestCase()
{
    // Called once before any test opens the ":/" image or creates a dialog.
    kx40tInitResources();
    QVERIFY(dir.isValid());
    // The history and the logs of failed runs go here.
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    // Port polls 300 ms apart, replies awaited 500 ms: quick, yet far above the virtual
    // device's own reply times.
    CommandManager::setTimeScaleForTesting(0.1);
}

void TestUpdaterFlow::init()
{
    // Each test starts with no window left over, because several tests detect the end of a run
    // through anyWindowVisible.
    QVERIFY(!anyWindowVisible());
}

// On failure, prints the kept trace lines, then clears them for the next test. The device and
// driver are removed so that the next test starts with neither.
void TestUpdaterFlow::cleanup()
{
    {
        std::lock_guard<std::mutex> lock(StatusRecorder::traceMutex);
        if (QTest::currentTestFailed())
            qWarning("last trace lines:\n%s", qPrintable(StatusRecorder::traceTail.join(QLatin1Char('\n'))));
        StatusRecorder::traceTail.clear();
    }
    setCurrentSimDevice(nullptr);
    uninstallDriver();
}

// Instant link and flash keep most runs short. Tests that need a run long enough to interact with
// switch the link to FullSpeed.
SimSettings TestUpdaterFlow::quickDevice()
{
    SimSettings settings;
    settings.link = SimLinkSpeed::Instant;
    settings.flash = SimFlashTiming::Instant;
    settings.reentryMs = 100;
    return settings;
}

// The device is registered before the driver is installed. A failed install stops the whole run
// through qFatal, since no later test could work.
std::shared_ptr<SimDevice> TestUpdaterFlow::useDevice(const SimSettings& settings)
{
    auto device = std::make_shared<SimDevice>(settings);
    setCurrentSimDevice(device);
    QString error;
    if (!installDriver(DriverChoice::Sim, &error))
        qFatal("virtual device: %s", qPrintable(error));
    return device;
}

std::unique_ptr<UpdaterDlg> TestUpdaterFlow::makeDialog(bool autoStart)
{
    // The dialog is shown at once. Tests that must set something before it begins, such as the
    // image path, a signal spy or a timer, build the dialog themselves and call show() later.
    auto dialog = std::make_unique<UpdaterDlg>(autoStart);
    dialog->show();
    return dialog;
}

bool TestUpdaterFlow::waitForStatus(UpdaterDlg* dialog, const QString& text)
{
    auto* status = child<QLabel>(dialog, "label_status");
    // Polls the label as events are processed, for up to kWait. It returns false on timeout so
    // that QVERIFY can report it.
    return QTest::qWaitFor([&] { return status->text() == text; }, kWait);
}

void TestUpdaterFlow::damagedImageEndsBeforeTouchingDevice_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("one byte changed") << QStringLiteral("flip");
    QTest::newRow("cut short") << QStringLiteral("truncate");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("empty") << QStringLiteral("empty");
}

void TestUpdaterFlow::damagedImageEndsBeforeTouchingDevice()
{
    QFETCH(QString, damage);
    QFile source(QStringLiteral(":/upd_mini_boot_main.bin"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // Offset 70000 must lie inside the image for the "flip" case. "missing" writes no file at all,
    // and "empty" writes a file of zero bytes.
    QVERIFY(bytes.size() > 70000);
    if (damage == QLatin1String("flip"))
        bytes[70000] = char(bytes[70000] ^ 0x01);
    else if (damage == QLatin1String("truncate"))
        bytes.chop(1000);
    else if (damage == QLatin1String("empty"))
        bytes.clear();
    const QString path = dir.filePath(QStringLiteral("damaged-") + damage + QStringLiteral(".bin"));
    if (damage != QLatin1String("missing")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    auto device = useDevice(quickDevice());
    const QString capture = dir.filePath(QStringLiteral("capture-") + damage + QStringLiteral(".txt"));
    QString error;
    QVERIFY2(device->setCaptureFile(capture, &error), qPrintable(error));

    MessageBoxAnswerer boxes;
    auto dialog = std::make_unique<UpdaterDlg>(false);
    dialog->setUpdateFilePathForTesting(path);
    // The spy is attached before show(), so any request sent as the dialog starts is counted.
    QSignalSpy requests(dialog->commandManagerForTesting(), &CommandManager::commandRequest);
    dialog->show();

    // The warning is answered by the MessageBoxAnswerer, after which the dialog closes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kWait);
    QCOMPARE(boxes.texts(), QStringList{kCorrupted});
    QCOMPARE(boxes.boxes().first().title, kTitle);
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Warning);
    QCOMPARE(requests.count(), 0);
    // Give a late port search the time it would need to show up.
    QTest::qWait(400);
    QCOMPARE(requests.count(), 0);
    // An empty capture file and zero data blocks show that the device received nothing: the image
    // was rejected before any command was sent.
    QCOMPARE(QFileInfo(capture).size(), 0);
    QCOMPARE(device->dataBlocksSeen(), 0);
}

void TestUpdaterFlow::startupSearchFailure_data()
{
    QTest::addColumn<bool>("driverInstalled");
    QTest::addColumn<QString>("message");
    QTest::newRow("device not connected") << true << kNotDetected;
    QTest::newRow("driver not installed") << false << kNoDriver;
}

void TestUpdaterFlow::startupSearchFailure()
{
    QFETCH(bool, driverInstalled);
    QFETCH(QString, message);
    // With the driver installed, the simulated device is unplugged so the search finds nothing.
    // Without the driver, the other message is expected.
    if (driverInstalled)
        useDevice(quickDevice())->unplug();
    else
        uninstallDriver();

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    EnableWatcher start(child<QPushButton>(dialog.get(), "pushButton_start"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kWait);
    QCOMPARE(boxes.texts(), QStringList{message});
    QCOMPARE(boxes.boxes().first().title, kTitle);
    // The engine's driver check must agree with the case, which tells the two failure messages
    // apart.
    QCOMPARE(dialog->commandManagerForTesting()->isDriverAvailable(), driverInstalled);
    QVERIFY(start.enabledWithText.isEmpty());
    // The first caption row was never shown, because no version was ever read.
    QVERIFY(!child<QLabel>(dialog.get(), "label_ver1")->isVisibleTo(dialog.get()));
}

void TestUpdaterFlow::currentDeviceNeedsNoUpdate()
{
    SimSettings settings = quickDevice();
    settings.initialVersion = kNew.toLatin1();
    useDevice(settings);

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    EnableWatcher start(child<QPushButton>(dialog.get(), "pushButton_start"));
    QStringList rowsWhenBoxShown;
    // The rows are read while the box is open, because the dialog closes once the box is answered.
    boxes.onShown([&](QMessageBox*) {
        rowsWhenBoxShown << child<QLabel>(dialog.get(), "label_ver1")->text()
                         << child<QLabel>(dialog.get(), "label_ver1_2")->text()
                         << child<QLabel>(dialog.get(), "label_ver2")->text()
                         << child<QLabel>(dialog.get(), "label_ver2_2")->text()
                         << child<QLabel>(dialog.get(), "label_ver3_2")->text();
    });

    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kWait);
    QCOMPARE(boxes.texts(), QStringList{kLatest});
    // The device's versions, without arrows; no "Sub" row for a device without that area.
    QCOMPARE(rowsWhenBoxShown, (QStringList{QStringLiteral("Boot"), QStringLiteral(": ") + kNew,
                                            QStringLiteral("Main"), QStringLiteral(": ") + kNew,
                                            QString()}));
    QVERIFY(start.enabledWithText.isEmpty());
}

void TestUpdaterFlow::failedVersionReadBlanksRows()
{
    SimSettings settings = quickDevice();
    // The device refuses a version read, so the version rows have nothing to show.
    settings.faults.ng.push_back({eCmd_VersionNumber, 1});
    useDevice(settings);

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    QStringList rows;
    boxes.onShown([&](QMessageBox*) {
        for (const char* name : {"label_ver1_2", "label_ver2_2", "label_ver3_2"})
            rows << child<QLabel>(dialog.get(), name)->text();
    });
    // The test waits on every window rather than on the dialog alone, because the error box
    // outlives the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(!anyWindowVisible(), kWait);
    QCOMPARE(boxes.texts(), QStringList{kUpdateFailed});
    QCOMPARE(rows, (QStringList{QString(), QString(), QString()}));
}

void TestUpdaterFlow::areaRows_data()
{
    QTest::addColumn<QString>("areas");
    // The captions, the values and the reply string all describe three rows in a fixed order:
    // Boot, Main and Sub.
    QTest::addColumn<QStringList>("captions"); // shown caption per row, empty when hidden
    QTest::addColumn<QStringList>("values");

    const QString arrow = QStringLiteral(": V1.00  -> V2.00 ");
    QTest::newRow("boot and main") << QStringLiteral("BOOT:MAIN")
                                   << QStringList{QStringLiteral("Boot"), QStringLiteral("Main"), QString()}
                                   << QStringList{arrow, arrow, QString()};
    // The image has no dice area: its row shows the device's version only.
    QTest::newRow("with dice") << QStringLiteral("BOOT:MAIN:dice")
                               << QStringList{QStringLiteral("Boot"), QStringLiteral("Main"), QStringLiteral("Sub")}
                               << QStringList{arrow, arrow, QStringLiteral(": V1.00 ")};
    // Unknown names are skipped; rows keep their fixed places whatever the reply's order.
    QTest::newRow("other order, unknown area") << QStringLiteral("MAIN:DSP:BOOT")
                                               << QStringList{QStringLiteral("Boot"), QStringLiteral("Main"), QString()}
                                               << QStringList{arrow, arrow, QString()};
}

void TestUpdaterFlow::areaRows()
{
    QFETCH(QString, areas);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, values);
    SimSettings settings = quickDevice();
    QString error;
    // The same "key=value" syntax as the KX40T_SIM environment variable in the two-process test.
    QVERIFY2(parseSimSettings(QStringLiteral("areas=") + areas, &settings, &error), qPrintable(error));
    useDevice(settings);

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    // An enabled Start button means the versions have been read and the rows are final.
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(dialog.get(), "pushButton_start")->isEnabled(), kWait);
    const char* captionNames[] = {"label_ver1", "label_ver2", "label_ver3"};
    const char* valueNames[] = {"label_ver1_2", "label_ver2_2", "label_ver3_2"};
    for (int row = 0; row < 3; ++row) {
        auto* caption = child<QLabel>(dialog.get(), captionNames[row]);
        // A hidden caption is compared as an empty string, matching how the data table writes
        // hidden rows.
        QCOMPARE(caption->isVisible() ? caption->text() : QString(), captions[row]);
        QCOMPARE(child<QLabel>(dialog.get(), valueNames[row])->text(), values[row]);
    }
    QVERIFY(boxes.boxes().isEmpty());
    // close() returns true because no update is running.
    QVERIFY(dialog->close());
}

void TestUpdaterFlow::deviceVersionShownAsPlainText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("shown");
    QTest::newRow("markup") << QStringLiteral("<h1>V9.9") << QStringLiteral("<h1>V9.9");
    QTest::newRow("link") << QStringLiteral("<a href=") << QStringLiteral("<a href=");
    // Control characters appear as backslash, "x" and two lowercase hex digits. The ESC byte 0x1b
    // becomes "\x1b" and the line feed 0x0a becomes "\x0a". Printable markup stays as typed.
    QTest::newRow("escape sequence") << QStringLiteral("\x1b[2J") << QStringLiteral("\\x1b[2J");
    QTest::newRow("line break") << QStringLiteral("V1\nV2") << QStringLiteral("V1\\x0aV2");
}

// What the device reports is shown as the text it is: never as markup, controls escaped.
void TestUpdaterFlow::deviceVersionShownAsPlainText()
{
    QFETCH(QString, version);
    QFETCH(QString, shown);
    SimSettings settings = quickDevice();
    settings.initialVersion = version.toLatin1();
    useDevice(settings);

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(dialog.get(), "pushButton_start")->isEnabled(), kWait);
    for (const char* name : {"label_ver1_2", "label_ver2_2"}) {
        auto* value = child<QLabel>(dialog.get(), name);
        // PlainText format means the label never interprets "<h1>" or "<a href=" as rich text.
        QCOMPARE(value->textFormat(), Qt::PlainText);
        QCOMPARE(value->text(), QStringLiteral(": ") + shown + QStringLiteral(" -> ") + kNew);
    }
    QVERIFY(boxes.boxes().isEmpty());
    QVERIFY(dialog->close());
}

void TestUpdaterFlow::unselectedAreaShowsNoArrowYetCounts()
{
    SimSettings settings = quickDevice();
    // The state is built by hand so that BOOT can start at the new version. For that reason this
    // test registers the device and installs the driver itself instead of calling useDevice.
    SimDeviceState state = SimDeviceState::fresh(settings);
    state.areas[0].version = kNew.toLatin1(); // BOOT is current, MAIN is not
    auto device = std::make_shared<SimDevice>(settings, state);
    setCurrentSimDevice(device);
    QString error;
    QVERIFY2(installDriver(DriverChoice::Sim, &error), qPrintable(error));

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    UpdaterDlg* dlg = dialog.get();
    auto* start = child<QPushButton>(dlg, "pushButton_start");
    auto* boot = child<QLabel>(dlg, "label_ver1_2");
    auto* main = child<QLabel>(dlg, "label_ver2_2");
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kWait);
    QCOMPARE(boot->text(), QStringLiteral(": V2.00 "));
    QCOMPARE(main->text(), QStringLiteral(": V1.00  -> V2.00 "));

    QStringList atMetadata;
    QStringList atChecksum;
    // Two separate handlers capture the rows at two moments: when the metadata of the area being
    // written goes out, and at the first restart request.
    connect(dlg->commandManagerForTesting(), &CommandManager::commandRequest, this, [&](int cmd) {
        if (cmd == eCmd_MetaDataTransmit)
            atMetadata << boot->text() << main->text();
    });
    connect(dlg->commandManagerForTesting(), &CommandManager::commandRequest, this, [&](int cmd) {
        // The first restart request comes right after the rows were marked for the checksum.
        if (cmd == eCmd_Restart && atChecksum.isEmpty())
            atChecksum << boot->text() << main->text();
    });
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(waitForStatus(dlg, QStringLiteral("Completed!")));
    // BOOT counts as the first row the image holds, so MAIN carries the suffix of the second.
    QCOMPARE(atMetadata, (QStringList{QStringLiteral(": V2.00 "),
                                      QStringLiteral(": V1.00  -> V2.00  updating...")}));
    QCOMPARE(atChecksum, (QStringList{QStringLiteral(": V2.00 "),
                                      QStringLiteral(": V1.00  -> V2.00  updated.")}));
    QVERIFY(boxes.boxes().isEmpty());
}

void TestUpdaterFlow::fullUpdateWithStart()
{
    SimSettings settings = quickDevice();
    // A full-speed link takes about a second over MAIN, so its row blinks.
    settings.link = SimLinkSpeed::FullSpeed;
    // useDevice returns the device so the test can check the stored area versions after the run.
    auto device = useDevice(settings);

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    UpdaterDlg* dlg = dialog.get();
    StatusRecorder status(dlg);
    auto* start = child<QPushButton>(dlg, "pushButton_start");
    auto* bar = child<QProgressBar>(dlg, "progressBar");
    auto* boot = child<QLabel>(dlg, "label_ver1_2");
    auto* main = child<QLabel>(dlg, "label_ver2_2");
    // The watcher is installed before Start is clicked, so every fade of the MAIN row during the
    // run is counted.
    BlinkCounter mainBlinks(main);

    // Ready: rows with arrows, Start enabled and focused.
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kWait);
    QCOMPARE(boot->text(), QStringLiteral(": ") + kOld + QStringLiteral(" -> ") + kNew);
    QCOMPARE(main->text(), QStringLiteral(": ") + kOld + QStringLiteral(" -> ") + kNew);
    QVERIFY(child<QLabel>(dlg, "label_ver1")->isVisible());
    QVERIFY(!child<QLabel>(dlg, "label_ver3")->isVisible());
    QCOMPARE(dlg->focusWidget(), start);
    // Before the run, the bar has a maximum of 0 and a minimum below 0, unlike the 0-to-1 range it
    // shows when finished.
    QCOMPARE(bar->maximum(), 0);
    QVERIFY(bar->minimum() < 0);

    // What the rows and the bar show as each area's metadata goes out.
    struct AreaStart {
        int area;
        QString boot, main;
        int maximum, value;
    };
    QList<AreaStart> areaStarts;
    connect(dlg->commandManagerForTesting(), &CommandManager::commandRequest, this, [&](int cmd) {
        if (cmd == eCmd_MetaDataTransmit) {
            areaStarts.append({dlg->commandManagerForTesting()->currentArea(), boot->text(),
                               main->text(), bar->maximum(), bar->value()});
        }
    });
    int lastValue = -1;
    int maximumAtLastValue = -1;
    connect(dlg->commandManagerForTesting(), &CommandManager::progressValueChanged, this, [&] {
        lastValue = bar->value();
        maximumAtLastValue = bar->maximum();
    });

    QTest::mouseClick(start, Qt::LeftButton);
    // The click disables Start synchronously, before the engine's first reply.
    QVERIFY(!start->isEnabled());

    QVERIFY(waitForStatus(dlg, QStringLiteral("Completed!")));
    QVERIFY2(status.sawInOrder({QStringLiteral("Starting..."), QStringLiteral("Executing..."),
                                QStringLiteral("Update is completed."),
                                QStringLiteral("Rebooting..."), QStringLiteral("Completed!")}),
             qPrintable(status.texts.join(QLatin1Char('|'))));

    QCOMPARE(areaStarts.size(), 2);
    QCOMPARE(areaStarts[0].area, 1);
    QCOMPARE(areaStarts[0].boot, QStringLiteral(": V1.00  -> V2.00  updating..."));
    QCOMPARE(areaStarts[0].main, QStringLiteral(": V1.00  -> V2.00 "));
    // Both areas report the whole image, 272 blocks, as the range.
    QCOMPARE(areaStarts[0].maximum, kImageBlocks);
    QCOMPARE(areaStarts[0].value, 0);
    QCOMPARE(areaStarts[1].area, 2);
    QCOMPARE(areaStarts[1].boot, QStringLiteral(": V1.00  -> V2.00  updated."));
    QCOMPARE(areaStarts[1].main, QStringLiteral(": V1.00  -> V2.00  updating..."));
    // The range is set once and the bar carries on across areas.
    QCOMPARE(areaStarts[1].maximum, kImageBlocks);
    // MAIN starts at 16 because BOOT's 16 blocks are already counted. The last value is then 16 +
    // 256 = 272.
    QCOMPARE(areaStarts[1].value, 16);
    QCOMPARE(lastValue, kImageBlocks);
    QCOMPARE(maximumAtLastValue, kImageBlocks);
    QVERIFY(mainBlinks.fades > 0);
    QCOMPARE(mainBlinks.hides, 0);

    // Finished: full bar, the restarted device's versions, every row visible, "Close".
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 1);
    QCOMPARE(bar->value(), 1);
    QCOMPARE(boot->text(), QStringLiteral(": ") + kNew);
    QCOMPARE(main->text(), QStringLiteral(": ") + kNew);
    QVERIFY(boot->isVisible() && main->isVisible());
    QVERIFY(!faded(boot) && !faded(main));
    QCOMPARE(start->text(), QStringLiteral("Close"));
    QVERIFY(start->isEnabled());
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(device->state().areas.size(), size_t(2));
    QCOMPARE(device->state().areas[0].version, kNew.toLatin1());
    QCOMPARE(device->state().areas[1].version, kNew.toLatin1());

    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_VERIFY(!dlg->isVisible());
    // A result of 1 is QDialog::Accepted, which is what closing through "Close" after a successful
    // run gives.
    QCOMPARE(dlg->result(), 1);
}

void TestUpdaterFlow::autoStartBeginsAfterVersionsWithoutStartButton()
{
    useDevice(quickDevice());
    MessageBoxAnswerer boxes;
    // The dialog is built here rather than through makeDialog, so the connections and the clock
    // start before show().
    auto dialog = std::make_unique<UpdaterDlg>(true);
    UpdaterDlg* dlg = dialog.get();
    auto* start = child<QPushButton>(dlg, "pushButton_start");
    EnableWatcher enabling(start);

    QElapsedTimer clock;
    qint64 versionsShownAt = -1;
    qint64 entryRequestedAt = -1;
    QString rowWhenShown;
    connect(dlg->commandManagerForTesting(), &CommandManager::commandDone, this,
            [&](bool error, int cmd) {
                // Only the first successful version read is timed. Any later reads, after the
                // restart, leave the values unchanged.
                if (!error && cmd == eCmd_VersionNumber && versionsShownAt < 0) {
                    versionsShownAt = clock.elapsed();
                    rowWhenShown = child<QLabel>(dlg, "label_ver1_2")->text();
                }
            });
    connect(dlg->commandManagerForTesting(), &CommandManager::commandRequest, this, [&](int cmd) {
        if (cmd == eCmd_UpdateModeEntry && entryRequestedAt < 0)
            entryRequestedAt = clock.elapsed();
    });
    clock.start();
    dlg->show();

    QVERIFY(waitForStatus(dlg, QStringLiteral("Completed!")));
    QVERIFY(versionsShownAt >= 0);
    QCOMPARE(rowWhenShown, QStringLiteral(": V1.00  -> V2.00 "));
    QVERIFY(entryRequestedAt >= 0);
    // A single-shot of 200 ms separates the two; it never fires early.
    QVERIFY2(entryRequestedAt - versionsShownAt >= 199,
             qPrintable(QString::number(entryRequestedAt - versionsShownAt)));
    // The button became enabled only as "Close".
    QCOMPARE(enabling.enabledWithText, QStringList{QStringLiteral("Close")});
    QVERIFY(boxes.boxes().isEmpty());
}

void TestUpdaterFlow::failureDuringUpdateClosesEveryWindow_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("data block refused") << QStringLiteral("ng");
    QTest::newRow("cable pulled") << QStringLiteral("unplug");
    QTest::newRow("area status lost") << QStringLiteral("drop");
    QTest::newRow("checksum refused") << QStringLiteral("checksum");
}

void TestUpdaterFlow::failureDuringUpdateClosesEveryWindow()
{
    QFETCH(QString, fault);
    SimSettings settings = quickDevice();
    // One fault per row. The checksum row refuses the checksum notice, and the drop row loses the
    // device's area-status reply.
    if (fault == QLatin1String("ng"))
        // The block and both of its retries.
        for (int nth : {20, 21, 22})
            settings.faults.ng.push_back({eCmd_UpdateDataTransmit, nth});
    else if (fault == QLatin1String("unplug"))
        settings.faults.unplugAtBlock = 30;
    else if (fault == QLatin1String("drop"))
        settings.faults.drop.push_back({eCmd_UpdateAreaStatus, 0});
    else
        settings.faults.ng.push_back({eCmd_ChecksumNotify, 0});
    useDevice(settings);

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    UpdaterDlg* dlg = dialog.get();
    auto* start = child<QPushButton>(dlg, "pushButton_start");
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kWait);

    struct Behind {
        QString status;
        QStringList rows;
        int minimum = -1, maximum = -1, value = -1;
        bool allRowsVisible = true;
    } behind;
    boxes.onShown([&](QMessageBox*) {
        behind.status = child<QLabel>(dlg, "label_status")->text();
        for (const char* name : {"label_ver1_2", "label_ver2_2"}) {
            behind.rows << child<QLabel>(dlg, name)->text();
            behind.allRowsVisible &= child<QLabel>(dlg, name)->isVisible() && !faded(child<QLabel>(dlg, name));
        }
        auto* bar = child<QProgressBar>(dlg, "progressBar");
        behind.minimum = bar->minimum();
        behind.maximum = bar->maximum();
        behind.value = bar->value();
    });

    QTest::mouseClick(start, Qt::LeftButton);
    // The test waits on every window, because the failure box remains after the dialog is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!anyWindowVisible(), kWait);
    // The box's last line names the log that keeps the failed run's trace.
    QCOMPARE(boxes.texts().size(), 1);
    const QString text = boxes.texts().constFirst();
    const QString logLine = QStringLiteral("\nThe details of this run are in ");
    QVERIFY2(text.startsWith(kUpdateFailed + logLine), qPrintable(text));
    // The path is whatever follows the fixed failure text and log line. For example, everything
    // after "...try again.\nThe details of this run are in " is taken as the path.
    const QString log = text.mid(kUpdateFailed.size() + logLine.size());
    QVERIFY2(log.startsWith(dir.filePath(QStringLiteral("state/kx40t-updater/logs/"))), qPrintable(log));
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    // The log must hold at least one data-block request, which shows it recorded this run's
    // transfer.
    QVERIFY(logFile.readAll().contains("---> request -- eCmd_UpdateDataTransmit"));
    // Behind the box: versions without progress suffixes, no status, an empty bar.
    QCOMPARE(behind.rows, (QStringList{QStringLiteral(": V1.00  -> V2.00 "),
                                       QStringLiteral(": V1.00  -> V2.00 ")}));
    QVERIFY(behind.allRowsVisible);
    QCOMPARE(behind.status, QString());
    QCOMPARE(behind.minimum, 0);
    QCOMPARE(behind.maximum, 1);
    QCOMPARE(behind.value, 0);
    // The dialog must not end as Accepted after a failed run.
    QVERIFY(dlg->result() != 1);
}

void TestUpdaterFlow::closingDuringUpdateIsRefused_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close") << false;
    QTest::newRow("escape") << true;
}

void TestUpdaterFlow::closingDuringUpdateIsRefused()
{
    // "close" calls close() directly and expects it to be refused. "escape" sends Escape to the
    // dialog. Both must bring up only the please-wait box.
    QFETCH(bool, escape);
    SimSettings settings = quickDevice();
    // A full-speed link keeps the transfer running long enough for the close attempt to land
    // mid-update.
    settings.link = SimLinkSpeed::FullSpeed;
    useDevice(settings);

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    UpdaterDlg* dlg = dialog.get();
    auto* start = child<QPushButton>(dlg, "pushButton_start");
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kWait);
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(waitForStatus(dlg, QStringLiteral("Executing...")));

    if (escape)
        QTest::keyClick(dlg, Qt::Key_Escape);
    else
        QVERIFY(!dlg->close());
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), QStringList{kPleaseWait}, kWait);
    // The box must be answered and gone before the dialog is checked, so the dialog is confirmed
    // to still be visible on its own.
    QTRY_VERIFY(!boxes.boxOpen());
    QVERIFY(dlg->isVisible());

    // The update carries on to its end and the window can then be closed.
    QVERIFY(waitForStatus(dlg, QStringLiteral("Completed!")));
    // Completion must not raise a second box.
    QCOMPARE(boxes.texts(), QStringList{kPleaseWait});
    QVERIFY(dlg->isVisible());
    QVERIFY(dlg->close());
    QCOMPARE(dlg->result(), 1);
}

void TestUpdaterFlow::closePendingWhenUpdateCompletesGoesAhead()
{
    useDevice(quickDevice());
    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    UpdaterDlg* dlg = dialog.get();
    auto* start = child<QPushButton>(dlg, "pushButton_start");
    auto* status = child<QLabel>(dlg, "label_status");
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kWait);
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(waitForStatus(dlg, QStringLiteral("Starting...")));

    // Keep the "please wait" box open until the run has completed behind it.
    boxes.holdUntil([&] { return status->text() == QLatin1String("Completed!"); });
    // close() returns once the box is dismissed, and then the close has gone ahead.
    QVERIFY(dlg->close());
    QVERIFY(!dlg->isVisible());
    QCOMPARE(boxes.texts(), QStringList{kPleaseWait});
    QCOMPARE(status->text(), QStringLiteral("Completed!"));
    QCOMPARE(dlg->result(), 1);
}

void TestUpdaterFlow::aboutBoxDoesNotPauseUpdate()
{
    SimSettings settings = quickDevice();
    settings.link = SimLinkSpeed::FullSpeed;
    useDevice(settings);

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    UpdaterDlg* dlg = dialog.get();
    auto* start = child<QPushButton>(dlg, "pushButton_start");
    auto* bar = child<QProgressBar>(dlg, "progressBar");
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kWait);
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(waitForStatus(dlg, QStringLiteral("Executing...")));

    int valueWhenOpened = -1;
    // The bar value is noted when the About box opens. The box is held open until the bar has
    // advanced at least 10 further steps, which shows the update keeps going behind the box.
    boxes.onShown([&](QMessageBox*) { valueWhenOpened = bar->value(); });
    boxes.holdUntil([&] { return valueWhenOpened >= 0 && bar->value() >= valueWhenOpened + 10; });
    QTest::mouseClick(child<QPushButton>(dlg, "aboutButton"), Qt::LeftButton);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().title, QStringLiteral("About KX40T Firmware Updater"));
    // The check runs after mouseClick returns, which happens only once the box is closed again.
    QVERIFY(bar->value() >= valueWhenOpened + 10);
    QVERIFY(waitForStatus(dlg, QStringLiteral("Completed!")));
}


void TestUpdaterFlow::restartedDeviceSlowToReturn_data()
{
    // -1 keeps the device off the bus for good. A positive value brings it back after that many
    // milliseconds.
    QTest::addColumn<int>("awayMs"); // off the bus after the restart; -1: for good
    // The port search after the restart gives up after 1.5 s here; the watch after it lasts 6 s.
    QTest::newRow("back during the watch") << 3000;
    QTest::newRow("never back") << -1;
}

// The firmware is written when the restarted device is slow to come back: the window says it
// waits, then shows the versions, or asks for a reconnect; never "Update failed".
void TestUpdaterFlow::restartedDeviceSlowToReturn()
{
    QFETCH(int, awayMs);
    SimSettings settings = quickDevice();
    if (awayMs < 0)
        settings.faults.noReturnAfterRestart = true;
    else
        settings.restartReentryMs = awayMs;
    auto device = useDevice(settings);

    MessageBoxAnswerer boxes;
    auto dialog = makeDialog();
    UpdaterDlg* dlg = dialog.get();
    StatusRecorder status(dlg);
    auto* start = child<QPushButton>(dlg, "pushButton_start");
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kWait);
    QTest::mouseClick(start, Qt::LeftButton);

    // "Waiting" appears only after the restart search has given up, and comes after
    // "Rebooting...".
    QVERIFY(waitForStatus(dlg, kNotBackYet));
    QVERIFY2(status.sawInOrder({QStringLiteral("Update is completed."), QStringLiteral("Rebooting..."), kNotBackYet}),
             qPrintable(status.texts.join(QLatin1Char('|'))));
    // The device's firmware is written; nothing is at risk while it is awaited.
    QCOMPARE(device->state().areas[0].version, kNew.toLatin1());
    QCOMPARE(device->state().areas[1].version, kNew.toLatin1());

    if (awayMs >= 0) {
        QVERIFY(waitForStatus(dlg, QStringLiteral("Completed!")));
        QCOMPARE(child<QLabel>(dlg, "label_ver1_2")->text(), QStringLiteral(": ") + kNew);
        QCOMPARE(child<QLabel>(dlg, "label_ver2_2")->text(), QStringLiteral(": ") + kNew);
        QCOMPARE(start->text(), QStringLiteral("Close"));
        QVERIFY(start->isEnabled());
        QVERIFY(boxes.boxes().isEmpty());
        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), 1);
    } else {
        // The run ends with a box instead of a dialog state, so the test waits for every window to
        // close.
        QTRY_VERIFY_WITH_TIMEOUT(!anyWindowVisible(), kWait);
        // The box names the log of the run, which the history keeps as not known to be updated.
        QCOMPARE(boxes.texts().size(), 1);
        const QString logLine = QStringLiteral("\nThe details of this run are in ");
        QVERIFY2(boxes.texts().constFirst().startsWith(kNotBack + logLine), qPrintable(boxes.texts().constFirst()));
        QStringList notes;
        // The last history record holds the outcome as "failed", with the not-back text as its
        // error rather than the update-failed text.
        const QList<HistoryRecord> history = readHistory(historyPath(), &notes);
        QVERIFY(!history.isEmpty());
        QCOMPARE(history.constLast().result, QStringLiteral("failed"));
        QCOMPARE(history.constLast().error, kNotBack);
        QCOMPARE(boxes.boxes().front().icon, QMessageBox::Warning);
        QCOMPARE(boxes.boxes().front().title, kTitle);
    }
}

QTEST_MAIN(TestUpdaterFlow)
#include "tst_updaterflow.moc"
