// The window's command line, its display check and the spoken form of its area rows: pure
// functions, no window.

#include "app/AppOptions.h"
#include "app/UpdaterDlgAccessible.h"

#include <QMap>
#include <QSet>
#include <QTest>

using Env = QMap<QString, QString>;

class TestAppOptions : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void helpNamesEveryOptionAndCode();
    void display_data();
    void display();
    void areaValueName_data();
    void areaValueName();
};

// arguments includes the program path as element 0. traceVariable is the value of KX40T_TRACE,
// with a null string meaning unset.
void TestAppOptions::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("traceVariable");
    QTest::addColumn<bool>("autoStart");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::addColumn<bool>("trace");

    const QString p = QStringLiteral("kx40t-updater");
    QTest::newRow("nothing") << QStringList{p} << QString() << false << false << false << false;
    // "-R" counts like "-r", but "-rx" does not, so the option must match as a whole argument.
    QTest::newRow("-r") << QStringList{p, QStringLiteral("-r")} << QString() << true << false << false << false;
    QTest::newRow("-R") << QStringList{p, QStringLiteral("-R")} << QString() << true << false << false << false;
    QTest::newRow("-rx is not -r") << QStringList{p, QStringLiteral("-rx")} << QString() << false << false << false
                                   << false;
    QTest::newRow("--help") << QStringList{p, QStringLiteral("--help")} << QString() << false << true << false << false;
    QTest::newRow("-h") << QStringList{p, QStringLiteral("-h")} << QString() << false << true << false << false;
    QTest::newRow("--version") << QStringList{p, QStringLiteral("--version")} << QString() << false << false << true
                               << false;
    QTest::newRow("--trace") << QStringList{p, QStringLiteral("--trace")} << QString() << false << false << false
                             << true;
    // Only "1" turns tracing on. "0" and an empty value both leave it off.
    QTest::newRow("KX40T_TRACE=1") << QStringList{p} << QStringLiteral("1") << false << false << false << true;
    QTest::newRow("KX40T_TRACE=0") << QStringList{p} << QStringLiteral("0") << false << false << false << false;
    QTest::newRow("KX40T_TRACE empty") << QStringList{p} << QStringLiteral("") << false << false << false << false;
    // Options are read regardless of order.
    QTest::newRow("-r with --trace") << QStringList{p, QStringLiteral("--trace"), QStringLiteral("-r")} << QString()
                                     << true << false << false << true;
    // The program's own path is not an option, whatever it is called.
    QTest::newRow("program named --help") << QStringList{QStringLiteral("--help")} << QString() << false << false
                                          << false << false;
    // Unknown arguments are neither errors nor options.
    QTest::newRow("unknown options ignored") << QStringList{p, QStringLiteral("--frobnicate"), QStringLiteral("x")}
                                             << QString() << false << false << false << false;
}

// Each QTEST compares a field of the parsed options with the data column of the same name.
void TestAppOptions::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, traceVariable);
    const AppOptions o = parseAppOptions(arguments, traceVariable);
    QTEST(o.autoStart, "autoStart");
    QTEST(o.help, "help");
    QTEST(o.version, "version");
    QTEST(o.trace, "trace");
}

// Each piece is looked for as a substring, and the failure message names the missing piece. "-r "
// must appear followed by a space; the exit codes are checked through phrases of their
// descriptions.
void TestAppOptions::helpNamesEveryOptionAndCode()
{
    const QString help = appHelpText();
    for (const char* piece : {"-r ", "--trace", "--help", "--version", "KX40T_TRACE", "KX40T_DRIVER", "SIGINT",
                              "SIGTERM", "1 after the window has closed", "0 when another", "2 when there is no display"})
        QVERIFY2(help.contains(QLatin1String(piece)), piece);
}

// env stands in for the process environment, sockets lists the paths that exist, and
// platformArgument is the -platform value. problem is a substring the returned message must
// contain.
void TestAppOptions::display_data()
{
    QTest::addColumn<Env>("env");
    QTest::addColumn<QStringList>("sockets");
    QTest::addColumn<QString>("platformArgument");
    QTest::addColumn<QString>("problem"); // a part of the text; empty: a display is usable

    const QString x0 = QStringLiteral("/tmp/.X11-unix/X0");
    const QString wl = QStringLiteral("/run/user/1000/wayland-0");
    const Env none;
    const Env x11{{QStringLiteral("DISPLAY"), QStringLiteral(":0")}};
    const Env x11Screen{{QStringLiteral("DISPLAY"), QStringLiteral(":0.1")}};
    const Env remoteX{{QStringLiteral("DISPLAY"), QStringLiteral("localhost:10.0")}};
    const Env wayland{{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0")},
                      {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/1000")}};
    const Env offscreen{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}};
    const Env xcbForced{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                        {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0")},
                        {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/1000")}};

    QTest::newRow("nothing set") << none << QStringList() << QString() << QStringLiteral("neither DISPLAY nor");
    // DISPLAY ":0" and ":0.1" both map to the socket /tmp/.X11-unix/X0. With no socket, the
    // message names display :0.
    QTest::newRow("X server there") << x11 << QStringList{x0} << QString() << QString();
    QTest::newRow("screen number") << x11Screen << QStringList{x0} << QString() << QString();
    QTest::newRow("X server gone") << x11 << QStringList() << QString() << QStringLiteral("no X server answers on display :0");
    // A display with a host part, such as localhost:10.0, is accepted with no local socket.
    QTest::newRow("forwarded X") << remoteX << QStringList() << QString() << QString();
    QTest::newRow("wayland there") << wayland << QStringList{wl} << QString() << QString();
    QTest::newRow("wayland gone") << wayland << QStringList() << QString() << QStringLiteral("no Wayland compositor");
    // The offscreen platform needs no display, whether it is chosen by environment or by argument.
    QTest::newRow("offscreen needs none") << offscreen << QStringList() << QString() << QString();
    QTest::newRow("-platform offscreen") << none << QStringList() << QStringLiteral("offscreen") << QString();
    // A forced xcb platform needs DISPLAY, even when a Wayland compositor is there.
    QTest::newRow("-platform xcb without DISPLAY") << wayland << QStringList{wl} << QStringLiteral("xcb")
                                                  << QStringLiteral("DISPLAY is not set");
    QTest::newRow("xcb forced, wayland only") << xcbForced << QStringList{wl} << QString()
                                             << QStringLiteral("DISPLAY is not set");
}

// displayProblem takes a variable lookup and a path check as functions, so no real environment or
// file system is touched. The map returns an empty string for unset names.
void TestAppOptions::display()
{
    QFETCH(Env, env);
    QFETCH(QStringList, sockets);
    QFETCH(QString, platformArgument);
    QFETCH(QString, problem);
    const QSet<QString> existing(sockets.begin(), sockets.end());
    const QString text = displayProblem([&](const char* name) { return env.value(QLatin1String(name)); },
                                        [&](const QString& path) { return existing.contains(path); },
                                        platformArgument);
    if (problem.isEmpty())
        QVERIFY2(text.isEmpty(), qPrintable(text));
    else
        QVERIFY2(text.contains(problem), qPrintable(text));
    // Whatever the message, it must fit on one line.
    QVERIFY(!text.contains(QLatin1Char('\n')));
}

// The label text has the form ": OLD  -> NEW  state". The spoken name puts the caption first, then
// the version and what is happening to it. An empty old version becomes "has no firmware version",
// and a null text, as on an unused row, gives an empty name.
void TestAppOptions::areaValueName_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");

    QTest::newRow("to be written") << QStringLiteral("Boot") << QStringLiteral(": V1.00  -> V2.00 ")
                                   << QStringLiteral("Boot version V1.00, will be updated to V2.00");
    QTest::newRow("being written") << QStringLiteral("Main") << QStringLiteral(": V1.00  -> V2.00  updating...")
                                   << QStringLiteral("Main version V1.00, being updated to V2.00");
    QTest::newRow("written") << QStringLiteral("Boot") << QStringLiteral(": V1.00  -> V2.00  updated.")
                             << QStringLiteral("Boot version V1.00, updated to V2.00");
    QTest::newRow("current") << QStringLiteral("Sub") << QStringLiteral(": V2.00 ")
                             << QStringLiteral("Sub version V2.00");
    QTest::newRow("half-written area") << QStringLiteral("Main") << QStringLiteral(":  -> V2.00 ")
                                       << QStringLiteral("Main has no firmware version, will be updated to V2.00");
    QTest::newRow("unused row") << QStringLiteral("Sub") << QString() << QString();
}

void TestAppOptions::areaValueName()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QTEST(areaValueAccessibleName(caption, text), "name");
}

QTEST_GUILESS_MAIN(TestAppOptions)
#include "tst_appoptions.moc"
