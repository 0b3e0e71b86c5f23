// The command line's session against a virtual KX40T that is slow to come back from its
// restart: the firmware is written by then, so the run waits for the device instead of
// reporting a failed update, and says what the user must do when it does not come back.

#include "texts/UserTexts.h"
#include "cli/ExitCode.h"
#include "cli/Reporter.h"
#include "cli/UpdateSession.h"
#include "drivers/DriverSelection.h"
#include "drivers/sim/SimDevice.h"
#include "drivers/sim/SimDriver.h"
#include "engine/CommandManager.h"
#include "engine/ReturnWatch.h"
#include "records/History.h"
#include "resources/Resources.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QtTest>

namespace {

// Port polls 150 ms apart (the search gives up after 750 ms), replies awaited 250 ms, the
// watch after the search lasts 3 s.
constexpr double kTimeScale = 0.05;
constexpr int kRunBoundMs = 60000;

// Everything the session reports, with the time of each status since the run began.
class RecordingReporter : public Reporter {
public:
    explicit RecordingReporter(const QElapsedTimer& clock) : clock(clock) {}
    void versions(VersionStage stage, const QList<AreaRow>& rows) override
    {
        if (stage == VersionStage::Updated)
            updatedRows = rows;
    }
    void status(const QString& text) override
    {
        statuses << text;
        statusTimes << clock.elapsed();
    }
    void areaState(const QString&, AreaState) override {}
    void progress(const ProgressSample&) override {}
    void sectorWritten(const ProgressSample&) override {}
    void notice(const QString& text) override { notices << text; }
    void result(const Outcome& outcome) override
    {
        ++results;
        last = outcome;
        resultTime = clock.elapsed();
    }

    const QElapsedTimer& clock;
    QStringList statuses;
    QList<qint64> statusTimes;
    QStringList notices;
    QList<AreaRow> updatedRows;
    int results = 0;
    Outcome last;
    qint64 resultTime = -1;
};

} // namespace

class TestCliReturn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void restartReturn_data();
    void restartReturn();
};

void TestCliReturn::initTestCase()
{
    kx40tInitResources();
    CommandManager::setTimeScaleForTesting(kTimeScale);
}

void TestCliReturn::cleanup()
{
    uninstallDriver();
    setCurrentSimDevice(nullptr);
}

void TestCliReturn::restartReturn_data()
{
    QTest::addColumn<QString>("sim");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("waited");   // the run said it waits for the device
    QTest::addColumn<bool>("written");  // the device holds the image's versions at the end

    const QString notBack = QString::fromLatin1(notBackText);
    const QString failed = QString::fromLatin1(messageTable[4]);
    QTest::newRow("back within the search") << "reentry=30" << int(ExitCode::Ok) << "updated" << QString() << false
                                            << true;
    QTest::newRow("back during the watch") << "reentry=30,reentry=restart:2000" << int(ExitCode::Ok) << "updated"
                                           << QString() << true << true;
    QTest::newRow("back after the watch") << "reentry=30,reentry=restart:6000" << int(ExitCode::NotConfirmed)
                                          << "not-confirmed" << notBack << true << true;
    QTest::newRow("never back") << "reentry=30,noreturn=restart" << int(ExitCode::NotConfirmed) << "not-confirmed"
                                << notBack << true << true;
    // Nothing is written yet when the device stays away after update-mode entry.
    QTest::newRow("never back from update mode") << "reentry=30,noreturn=entry" << int(ExitCode::UpdateFailed)
                                                 << "failed" << failed << false << false;
}

void TestCliReturn::restartReturn()
{
    QFETCH(QString, sim);
    QFETCH(int, exitCode);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(bool, waited);
    QFETCH(bool, written);

    QString error;
    std::shared_ptr<SimDevice> device = SimDevice::create(sim, QString(), QString(), &error);
    QVERIFY2(device, qPrintable(error));
    setCurrentSimDevice(device);
    QVERIFY2(installDriver(DriverChoice::Sim, &error), qPrintable(error));

    // The run's history record goes to a folder of this row's own.
    QTemporaryDir stateHome;
    QVERIFY(stateHome.isValid());
    const QByteArray oldStateHome = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", stateHome.path().toLocal8Bit());
    const auto restoreStateHome = qScopeGuard([&] { qputenv("XDG_STATE_HOME", oldStateHome); });

    QElapsedTimer clock;
    RecordingReporter reporter(clock);
    int finishedWith = -1;
    {
        CliOptions options;
        options.imagePath = QStringLiteral(":/upd_mini_boot_main.bin");
        UpdateSession session(options, reporter);
        QEventLoop loop;
        connect(&session, &UpdateSession::finished, &loop, [&](int code) {
            finishedWith = code;
            loop.quit();
        });
        QTimer::singleShot(kRunBoundMs, &loop, &QEventLoop::quit);
        clock.start();
        QTimer::singleShot(0, &session, &UpdateSession::start);
        loop.exec();
        // Anything still on its way (a late watch signal) must not report a second end.
        QTest::qWait(200);
    }
    QCOMPARE(finishedWith, exitCode);
    QCOMPARE(reporter.results, 1);
    QCOMPARE(reporter.last.kind, kind);
    QCOMPARE(reporter.last.message, message);

    const QString waiting = QString::fromLatin1(notBackYetText);
    const int waitedAt = reporter.statuses.indexOf(waiting);
    QCOMPARE(waitedAt >= 0, waited);
    if (waited) {
        // Said after the restart, and nothing of the update after it.
        QVERIFY2(waitedAt > reporter.statuses.indexOf(QString::fromLatin1(messageTable[7])),
                 qPrintable(reporter.statuses.join(QLatin1Char('|'))));
        if (exitCode == ExitCode::NotConfirmed) {
            // The whole watch, under the test's time scale, before giving up.
            const qint64 watched = reporter.resultTime - reporter.statusTimes.at(waitedAt);
            QVERIFY2(watched >= CommandManager::scaled(ReturnWatch::kWatchMs), qPrintable(QString::number(watched)));
        }
    }
    if (exitCode == ExitCode::Ok) {
        QCOMPARE(reporter.statuses.last(), QString::fromLatin1(messageTable[13])); // "Completed!"
        QVERIFY(!reporter.updatedRows.isEmpty());
        for (const AreaRow& row : reporter.updatedRows)
            QCOMPARE(row.deviceVersion, QStringLiteral("V2.00"));
    }
    // Every one of these runs reached the device, so each leaves one record; one that was not
    // seen again after its restart is not known to be updated.
    QStringList notes;
    const QList<HistoryRecord> history = readHistory(historyPath(), &notes);
    QVERIFY2(notes.isEmpty(), qPrintable(notes.join(QLatin1Char('\n'))));
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.constFirst().result, kind == QLatin1String("not-confirmed") ? QStringLiteral("failed") : kind);
    QCOMPARE(history.constFirst().error, message);

    const SimDeviceState state = device->state();
    QCOMPARE(state.areas.size(), size_t(2));
    for (const auto& area : state.areas)
        QCOMPARE(area.version == QByteArray("V2.00 "), written);
}

QTEST_GUILESS_MAIN(TestCliReturn)
#include "tst_cli_return.moc"
