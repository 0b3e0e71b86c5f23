// The updater window as a screen reader sees it, through QAccessible in this process: names,
// roles, values and relations of its controls, the blinking row present at every blink
// phase, unused rows left out, and status changes announced.

#include "MessageBoxAnswerer.h"

#include "app/UpdaterDlg.h"
#include "drivers/DriverSelection.h"
#include "drivers/sim/SimDriver.h"
#include "engine/CommandManager.h"
#include "messages/CommandIds.h"
#include "resources/Resources.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>

#include <memory>

namespace {

// Every wait in this suite gives up after this many milliseconds: the dialog becoming ready, and
// an update reaching "Completed!". Past that bound the check fails instead of hanging.
constexpr int kWait = 30000;

// Looks a widget up by object name anywhere under the dialog. A missing name stops the whole run
// with qFatal, so a renamed widget in the form ends the suite at once instead of handing a null
// pointer to the checks.
template <typename T>
T* child(QWidget* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Takes the same approach for accessible interfaces: a widget without one aborts the run.
QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

// Name changes announced for one widget, in order.
QStringList announced;
// The one widget whose name changes are recorded. readyDialog sets it to the new dialog's status
// label, and cleanup clears it, so a label from an earlier dialog is never recorded.
QObject* announcer = nullptr;
// Installed as the QAccessible update handler. It keeps only NameChanged events for the announcer
// and reads the name at the moment of the event, so announced holds the statuses in the order a
// listener would hear them.
void recordUpdate(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::NameChanged && event->object() == announcer && announcer)
        announced << QAccessible::queryAccessibleInterface(announcer)->text(QAccessible::Name);
}

// Samples the accessible state of a value label at every change of its look.
class BlinkProbe : public QObject {
public:
    // Observes the label through an event filter. The filter always returns false, so the label
    // handles every event exactly as it would without the probe.
    explicit BlinkProbe(QLabel* label)
        : label(label)
    {
        label->installEventFilter(this);
    }
    // Each PaletteChange counts as one blink phase: a dim phase when the text colour's alpha is 0,
    // a lit phase otherwise.
    int dimPhases = 0;
    int litPhases = 0;
    // Phases in which the label was flagged invisible, had no accessible parent, or was not among
    // its parent's children.
    int phasesOutOfTree = 0;
    // Hide events. The row must blink by colour alone and never be hidden, so this must stay 0.
    int hides = 0;
    // Distinct accessible names, in the order they were first seen.
    QStringList names;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        if (event->type() != QEvent::PaletteChange)
            return false;
        QAccessibleInterface* iface = accessible(label);
        // Checks all three ways the row could drop out of what a reader sees: state invisible, no
        // parent, or a parent that does not list it.
        if (iface->state().invisible || iface->parent() == nullptr
            || iface->parent()->indexOfChild(iface) < 0)
            ++phasesOutOfTree;
        if (label->palette().color(QPalette::WindowText).alpha() == 0)
            ++dimPhases;
        else
            ++litPhases;
        // Only new names are added, so a name repeated over many phases appears once.
        if (!names.contains(iface->text(QAccessible::Name)))
            names << iface->text(QAccessible::Name);
        return false;
    }

private:
    QLabel* label;
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void readyWindow_data();
    void readyWindow();
    void progressBarHasNameAndValue();
    void blinkingRowStaysInTree();

private:
    std::unique_ptr<UpdaterDlg> readyDialog(SimLinkSpeed link, const QString& areas);
};

// Runs once, before every test function.
void TestAccessibility::initTestCase()
{
    kx40tInitResources();
    // Scales the engine's timing by 0.1 for every test in this process.
    CommandManager::setTimeScaleForTesting(0.1);
    // The engine's trace is not what this suite looks at.
    QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, false);
    // Installed before any dialog exists, so the first status change is caught.
    QAccessible::installUpdateHandler(recordUpdate);
    // Events reach the handler only while the platform's accessibility is on, as it is when
    // a screen reader listens; the offscreen platform starts with it off.
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    // Without this, recordUpdate would never be called and announced would stay empty.
    platform->setActive(true);
}

// Runs after each test function and each data row. It detaches the simulated device and the driver
// so the next readyDialog starts from a fresh device, and it clears the recorded announcements.
void TestAccessibility::cleanup()
{
    announcer = nullptr;
    announced.clear();
    setCurrentSimDevice(nullptr);
    uninstallDriver();
}

// Builds a virtual device with the given link speed, instant flashing, a reentryMs of 100 and the
// area list parsed as "areas=<areas>". It then installs the simulated driver, shows the dialog and
// waits until Start is enabled. Bad settings or a failed driver abort the run; a timeout returns
// null, so callers must QVERIFY the result.
std::unique_ptr<UpdaterDlg> TestAccessibility::readyDialog(SimLinkSpeed link, const QString& areas)
{
    SimSettings settings;
    settings.link = link;
    settings.flash = SimFlashTiming::Instant;
    settings.reentryMs = 100;
    QString error;
    if (!parseSimSettings(QStringLiteral("areas=") + areas, &settings, &error))
        qFatal("%s", qPrintable(error));
    setCurrentSimDevice(std::make_shared<SimDevice>(settings));
    if (!installDriver(DriverChoice::Sim, &error))
        qFatal("virtual device: %s", qPrintable(error));
    auto dialog = std::make_unique<UpdaterDlg>(false);
    // Set before show, so status changes from the first version read are recorded.
    announcer = child<QLabel>(dialog.get(), "label_status");
    dialog->show();
    if (!QTest::qWaitFor([&] { return child<QPushButton>(dialog.get(), "pushButton_start")->isEnabled(); }, kWait))
        return nullptr;
    return dialog;
}

// One row per widget: its expected accessible role, its name, whether it is exposed, and the
// object name of its labelling caption. With the two areas BOOT:MAIN, the third row is unused: it
// has an empty name and is not exposed, but it stays in the tree and keeps its caption relation.
void TestAccessibility::readyWindow_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exposed");
    QTest::addColumn<QString>("labelledBy"); // object name of the caption, if any

    const int text = QAccessible::StaticText;
    QTest::newRow("boot value") << "label_ver1_2" << text << "Boot version V1.00, will be updated to V2.00" << true
                                << "label_ver1";
    QTest::newRow("main value") << "label_ver2_2" << text << "Main version V1.00, will be updated to V2.00" << true
                                << "label_ver2";
    QTest::newRow("unused row") << "label_ver3_2" << text << "" << false << "label_ver3";
    QTest::newRow("unused caption") << "label_ver3" << text << "" << false << "";
    QTest::newRow("boot caption") << "label_ver1" << text << "Boot" << true << "";
    // Empty at this point: named by its caption.
    QTest::newRow("status") << "label_status" << text << "Status" << true << "label_5";
    QTest::newRow("start") << "pushButton_start" << int(QAccessible::Button) << "Start" << true << "";
    QTest::newRow("about") << "aboutButton" << int(QAccessible::Button) << "About..." << true << "";
}

// Each data row builds its own ready dialog. It then checks role, name, exposure and membership
// among the window's direct accessible children, which unused rows must also pass. Buttons must
// also carry a description.
void TestAccessibility::readyWindow()
{
    QFETCH(QString, widget);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(bool, exposed);
    QFETCH(QString, labelledBy);

    // Created before the dialog, so any message box during start-up is answered, and the final
    // isEmpty check fails if one appeared.
    MessageBoxAnswerer boxes;
    auto dialog = readyDialog(SimLinkSpeed::Instant, QStringLiteral("BOOT:MAIN"));
    QVERIFY(dialog);
    QWidget* w = dialog->findChild<QWidget*>(widget);
    QVERIFY(w);
    QAccessibleInterface* iface = accessible(w);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(!iface->state().invisible, exposed);
    QAccessibleInterface* window = accessible(dialog.get());
    // indexOfChild finds only direct children, so the widget must sit directly under the window's
    // interface.
    QVERIFY(window->indexOfChild(iface) >= 0);
    if (role == QAccessible::Button)
        QVERIFY2(!iface->text(QAccessible::Description).isEmpty(), qPrintable(widget));

    QStringList labels;
    // Collects the object names of the widgets that label this one. An expected caption must match
    // as the only entry; with no caption expected, there must be no labels at all.
    for (const auto& relation : iface->relations(QAccessible::Label))
        labels << relation.first->object()->objectName();
    if (labelledBy.isEmpty())
        QVERIFY2(labels.isEmpty(), qPrintable(labels.join(QLatin1Char(','))));
    else
        QCOMPARE(labels, QStringList{labelledBy});
    QVERIFY(boxes.boxes().isEmpty());
    // close() returns whether the dialog accepted the close.
    QVERIFY(dialog->close());
}

void TestAccessibility::progressBarHasNameAndValue()
{
    MessageBoxAnswerer boxes;
    auto dialog = readyDialog(SimLinkSpeed::Instant, QStringLiteral("BOOT:MAIN"));
    QVERIFY(dialog);
    auto* bar = child<QProgressBar>(dialog.get(), "progressBar");
    QAccessibleInterface* iface = accessible(bar);
    QCOMPARE(iface->role(), QAccessible::ProgressBar);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Update progress"));
    QAccessibleValueInterface* value = iface->valueInterface();
    QVERIFY(value);

    // Follow the bar through the update: the value a reader hears is the one shown.
    int checked = 0;
    int mismatches = 0;
    // On every progress signal, the value and maximum a reader hears are compared with what the
    // bar shows. Any difference is counted rather than failed at once, so the run continues to the
    // end.
    connect(dialog->commandManagerForTesting(), &CommandManager::progressValueChanged, this, [&] {
        ++checked;
        if (value->currentValue().toInt() != bar->value() || value->maximumValue().toInt() != bar->maximum())
            ++mismatches;
    });
    QTest::mouseClick(child<QPushButton>(dialog.get(), "pushButton_start"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(dialog.get(), "label_status")->text(), QStringLiteral("Completed!"),
                              kWait);
    // A lower bound, so the comparison is shown to have run through the update and not just once
    // or twice.
    QVERIFY(checked > 100);
    QCOMPARE(mismatches, 0);
    // At the end the bar reads 1 of 1.
    QCOMPARE(value->currentValue().toInt(), 1);
    QCOMPARE(value->maximumValue().toInt(), 1);
    // Every status the user sees is announced, in order.
    QStringList wanted{QStringLiteral("Starting..."), QStringLiteral("Executing..."),
                       QStringLiteral("Update is completed."), QStringLiteral("Rebooting..."),
                       QStringLiteral("Completed!")};
    // Matches wanted as an ordered subsequence of announced: other names may come between, but
    // each wanted status must follow the one before. For example, Starting, Executing, Executing,
    // Update is completed., Rebooting, Completed! gives next = 5.
    int next = 0;
    for (const QString& text : announced)
        if (next < wanted.size() && text == wanted[next])
            ++next;
    QVERIFY2(next == wanted.size(), qPrintable(announced.join(QLatin1Char('|'))));
    // After the restart the rows name the new versions.
    QCOMPARE(accessible(child<QLabel>(dialog.get(), "label_ver1_2"))->text(QAccessible::Name),
             QStringLiteral("Boot version V2.00"));
    // After the update, the Start button is announced as Close.
    QCOMPARE(accessible(child<QPushButton>(dialog.get(), "pushButton_start"))->text(QAccessible::Name),
             QStringLiteral("Close"));
    QVERIFY(boxes.boxes().isEmpty());
    QVERIFY(dialog->close());
}

void TestAccessibility::blinkingRowStaysInTree()
{
    MessageBoxAnswerer boxes;
    // A full-speed link takes about a second over MAIN, so its row blinks a few times.
    auto dialog = readyDialog(SimLinkSpeed::FullSpeed, QStringLiteral("BOOT:MAIN"));
    QVERIFY(dialog);
    auto* main = child<QLabel>(dialog.get(), "label_ver2_2");
    // Attached before Start is clicked, so every phase from the first is seen. It lives on the
    // stack until the test ends, outlasting the blinking.
    BlinkProbe probe(main);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "pushButton_start"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(dialog.get(), "label_status")->text(), QStringLiteral("Completed!"),
                              kWait);
    QVERIFY2(probe.dimPhases > 0, "the row never blinked");
    QVERIFY(probe.litPhases > 0);
    // At no phase, dim or lit, may the row leave the accessibility tree.
    QCOMPARE(probe.phasesOutOfTree, 0);
    QCOMPARE(probe.hides, 0);
    // While blinking, the row's name says the area is being updated.
    QVERIFY2(probe.names.contains(QStringLiteral("Main version V1.00, being updated to V2.00")),
             qPrintable(probe.names.join(QLatin1Char('|'))));
    // Blinking over, the row is drawn in the window's own colours again.
    QVERIFY(main->palette().color(QPalette::WindowText).alpha() != 0);
    QVERIFY(boxes.boxes().isEmpty());
    QVERIFY(dialog->close());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
