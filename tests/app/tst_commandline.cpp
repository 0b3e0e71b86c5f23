// The window program as a desktop session starts it: quiet unless a trace is asked for,
// --help and --version answered without a window, and one clear line without a display.

#include "ProgramRun.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kWait = 30000;
const QString kProgram = QStringLiteral(KX40T_UPDATER_PATH);

// No display, no driver choice, no trace from the test's own environment.
QProcessEnvironment bareEnvironment(const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KX40T_TRACE", "KX40T_SIM",
                             "KX40T_SIM_CAPTURE", "KX40T_SIM_STATE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("KX40T_DRIVER"), QStringLiteral("sim"));
    return env;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answersWithoutWindow_data();
    void answersWithoutWindow();
    void traceOnlyWhenAsked_data();
    void traceOnlyWhenAsked();

private:
    QTemporaryDir dir;
};

void TestCommandLine::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo::exists(kProgram));
}

void TestCommandLine::answersWithoutWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display"); // DISPLAY to set; empty: none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QString() << 0
                            << QByteArray("Usage: kx40t-updater [-r] [--trace]") << QByteArray();
    QTest::newRow("-h with -r") << QStringList{QStringLiteral("-r"), QStringLiteral("-h")} << QString() << 0
                                << QByteArray("--version") << QByteArray();
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QString() << 0 << QByteArray("1.0.1\n")
                               << QByteArray();
    QTest::newRow("no display") << QStringList() << QString() << 2 << QByteArray()
                                << QByteArray("no display to show the window on");
    QTest::newRow("display without a server") << QStringList{QStringLiteral("-r")} << QStringLiteral(":87") << 2
                                              << QByteArray() << QByteArray("no X server answers on display :87");
}

void TestCommandLine::answersWithoutWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    if (!display.isEmpty() && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + display.mid(1)))
        QSKIP("an X server runs on that display");

    QProcessEnvironment env = bareEnvironment(dir.path());
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    const ProgramRun r = runProgram(kProgram, arguments, env, kWait);
    QVERIFY2(r.exitedNormally(), r.err.constData());
    QCOMPARE(r.exitCode, exitCode);
    if (out.isEmpty())
        QCOMPARE(r.out, QByteArray());
    else
        QVERIFY2(r.out.contains(out), r.out.constData());
    if (err.isEmpty()) {
        QCOMPARE(r.err, QByteArray());
    } else {
        QVERIFY2(r.err.startsWith("kx40t-updater: ") && r.err.contains(err), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1); // one line, not Qt's page about platform plugins
    }
}

void TestCommandLine::traceOnlyWhenAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("traceVariable"); // empty: not set
    QTest::addColumn<bool>("traced");

    QTest::newRow("plain start") << QStringList() << QString() << false;
    QTest::newRow("KX40T_TRACE=0") << QStringList() << QStringLiteral("0") << false;
    QTest::newRow("--trace") << QStringList{QStringLiteral("--trace")} << QString() << true;
    QTest::newRow("KX40T_TRACE=1") << QStringList() << QStringLiteral("1") << true;
}

// The window reads the versions of a virtual KX40T and waits for Start; by then the engine
// has searched the port and sent its first requests.
void TestCommandLine::traceOnlyWhenAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, traceVariable);
    QFETCH(bool, traced);

    const QString capture = dir.filePath(QStringLiteral("capture-%1").arg(QTest::currentDataTag()));
    QProcessEnvironment env = bareEnvironment(dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KX40T_SIM"), QStringLiteral("reentry=100"));
    env.insert(QStringLiteral("KX40T_SIM_CAPTURE"), capture);
    if (!traceVariable.isEmpty())
        env.insert(QStringLiteral("KX40T_TRACE"), traceVariable);

    QProcess window;
    window.setProcessEnvironment(env);
    window.start(kProgram, arguments);
    QVERIFY(window.waitForStarted(kWait));
    // The version reply is in the capture once the device has answered.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(capture).size() > 0, kWait);
    QTest::qWait(300);
    window.kill();
    window.waitForFinished(kWait);
    const QByteArray err = window.readAllStandardError();
    QCOMPARE(err.contains("---> request -- "), traced);
    // The platform may warn; no trace line of any kind may come through.
    if (!traced) {
        for (const char* trace : {"*** process -- ", "<--- notify -- ", "startTimeOut"})
            QVERIFY2(!err.contains(trace), err.constData());
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
