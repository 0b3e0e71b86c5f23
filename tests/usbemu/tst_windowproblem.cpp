// The updater window on the real libusb driver, in this process, against a virtual KX40T on
// an emulated USB bus that the user may not open or that another program holds: the window
// names the cause and the remedy instead of sending the user to the cable, and says exactly
// what the command-line program says.

#include "MessageBoxAnswerer.h"

#include "app/UpdaterDlg.h"
#include "drivers/DeviceAccess.h"
#include "drivers/DriverSelection.h"
#include "drivers/sim/SimDevice.h"
#include "drivers/usbemu/EmulatedBus.h"
#include "engine/CommandManager.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <grp.h>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
constexpr int kWait = 30000;
}

class TestWindowProblem : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void deviceThereButUnusable_data();
    void deviceThereButUnusable();
};

void TestWindowProblem::initTestCase()
{
    kx40tInitResources();
    CommandManager::setTimeScaleForTesting(0.1);
    QVERIFY2(::geteuid() != 0, "runs as an ordinary user, or node modes would not count");
}

void TestWindowProblem::deviceThereButUnusable_data()
{
    QTest::addColumn<unsigned>("nodeMode");
    QTest::addColumn<bool>("claimed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cause");

    QTest::newRow("node the user may not open") << 0000u << false << int(DeviceProblem::NoPermission)
                                                << QStringLiteral("The KX40T is connected, but this user may not use it.");
    QTest::newRow("interface held by another program") << 0666u << true << int(DeviceProblem::InUse)
                                                       << QStringLiteral("The KX40T is connected, but another program is using it.");
}

void TestWindowProblem::deviceThereButUnusable()
{
    QFETCH(unsigned, nodeMode);
    QFETCH(bool, claimed);
    QFETCH(int, kind);
    QFETCH(QString, cause);

    QString error;
    auto sim = SimDevice::create(QStringLiteral("reentry=100"), QString(), QString(), &error);
    QVERIFY2(sim, qPrintable(error));
    kxusbemu::BusOptions options;
    options.nodeMode = nodeMode;
    options.portClaimed = claimed;
    kxusbemu::EmulatedBus bus(options, {sim});
    QVERIFY2(bus.start(&error), qPrintable(error));
    QVERIFY2(installDriver(DriverChoice::Usb, &error), qPrintable(error));

    MessageBoxAnswerer boxes;
    {
        UpdaterDlg dialog(false);
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kWait);
    }
    uninstallDriver();

    QCOMPARE(boxes.boxes().size(), 1);
    const QString text = boxes.boxes().first().text;
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Warning);
    QVERIFY2(!text.contains(QLatin1String("KX is not detected")), qPrintable(text));
    QVERIFY2(text.startsWith(cause + QLatin1Char('\n')), qPrintable(text));
    // The same advice as the command line's, for the situation on this computer.
    QCOMPARE(text, deviceProblemMessage(DeviceProblem::Kind(kind)));
    if (kind == DeviceProblem::NoPermission && installedUdevRule().isEmpty())
        QVERIFY2(text.contains(QLatin1String("Install the udev rule 70-kx40t-updater.rules")), qPrintable(text));
    if (kind == DeviceProblem::InUse)
        QVERIFY2(text.contains(QLatin1String("Close the other program")), qPrintable(text));
}

int main(int argc, char** argv)
{
    if (!kxusbemu::restartWithPreload(argv)) {
        std::fprintf(stderr, "cannot restart with the emulated USB bus preloaded\n");
        return 1;
    }
    // Root opens any node whatever its mode; the refused node needs an ordinary user.
    if (::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            std::perror("cannot become nobody");
            return 1;
        }
        // A change of user makes the process non-dumpable, which would keep the leak
        // checker of sanitizer builds from inspecting its own threads at exit.
        ::prctl(PR_SET_DUMPABLE, 1);
    }
    QApplication app(argc, argv);
    TestWindowProblem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowproblem.moc"
