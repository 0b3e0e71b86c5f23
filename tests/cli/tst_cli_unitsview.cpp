// A run over several KX40Ts, without a device: its options, the exit code its units' ends give,
// the replay of a unit's JSON events, the summary table and the three views of the units, and
// the units' English texts shown in the user's language.

#include "cli/CliOptions.h"
#include "cli/CliTexts.h"
#include "cli/EventReplay.h"
#include "cli/EventText.h"
#include "cli/ExitCode.h"
#include "cli/JsonReporter.h"
#include "cli/UnitsSession.h"
#include "cli/UnitsSummary.h"
#include "cli/UnitsView.h"
#include "tests/ControlBytes.h"
#include "texts/DeviceAdvice.h"
#include "texts/UserTexts.h"
#include "translations/TranslationResources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>
#include <QtTest>

#include <cstdio>

// Registers ParseOutcome with QMetaType so that parse_data can make it a QTest column and parse
// can read it back with QFETCH; addColumn<ParseOutcome> does not compile without this.
Q_DECLARE_METATYPE(ParseOutcome)

namespace {

// Returns everything written so far to a tmpfile stream. It flushes, rewinds to the start and
// appends 4096-byte chunks until fread gives 0. Because it rewinds first, a second call would
// return the whole content again. The tests call it once per stream, just before fclose.
QByteArray drain(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray all;
    char buffer[4096];
    size_t n = 0;
    // A zero-length read ends the loop at end of file and on a read error alike. A short last
    // chunk is appended with its real length n.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        all.append(buffer, qsizetype(n));
    return all;
}

// Builds a summary of a unit that has ended, with V1.00 V1.00 before. V2.00 V2.00 after is set
// only when kind is "updated". elapsedMs 7250 is the 7.25 s that the table and board are expected
// to show as "7.3 s".
UnitSummary unit(const QString& location, const QString& serial, int exitCode, const QString& kind,
                 const QString& message = QString())
{
    UnitSummary u;
    u.location = location;
    u.serial = serial;
    u.exitCode = exitCode;
    u.kind = kind;
    u.message = message;
    // Every unit starts as ended; exitCode clears this flag for its -1 rows.
    u.ended = true;
    u.before = {QStringLiteral("V1.00"), QStringLiteral("V1.00")};
    if (kind == QLatin1String("updated"))
        u.after = {QStringLiteral("V2.00"), QStringLiteral("V2.00")};
    u.elapsedMs = 7250;
    return u;
}

// fields is taken by value, so the caller's initializer list is copied and then tagged. An "event"
// key already in fields would be overwritten by name, because QJsonObject::insert replaces.
QJsonObject jsonEvent(const char* name, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("event"), QLatin1String(name));
    return fields;
}

// A unit's run as its JSON output gives it: versions, status, area, progress, sector, notice, result, log.
QList<QJsonObject> unitEvents(const QString& serialVersion, bool failed)
{
    // serialVersion becomes the BOOT area's device version, which lets a caller pass control bytes
    // in as device text (linesNameTheirUnit passes "\x1b[2J"). NEW has a null device version, as
    // an area the device does not report.
    const QJsonArray areas{QJsonObject{{"area", "BOOT"}, {"device", serialVersion}, {"image", "V2.00"}, {"write", true}},
                           QJsonObject{{"area", "NEW"}, {"device", QJsonValue()}, {"image", "V2.00"}, {"write", true}}};
    // Both outcomes share these six events. Progress and sector have the same fields with
    // consistent numbers: percent is value*100/total (3 of 10 gives 30, 4 of 10 gives 40), and
    // bytes is value*4096 (12288, 16384).
    QList<QJsonObject> events{
        jsonEvent("versions", {{"stage", "device"}, {"areas", areas}}),
        jsonEvent("status", {{"text", "Starting..."}}),
        jsonEvent("area", {{"area", "BOOT"}, {"state", "updating"}}),
        jsonEvent("progress", {{"value", 3}, {"total", 10}, {"percent", 30}, {"area", "BOOT"}, {"sector", 0},
                           {"sectors", 2}, {"block", 2}, {"blocks", 4}, {"bytes", 12288}, {"bytesPerSecond", 4096}}),
        jsonEvent("sector", {{"value", 4}, {"total", 10}, {"percent", 40}, {"area", "BOOT"}, {"sector", 0},
                         {"sectors", 2}, {"block", 3}, {"blocks", 4}, {"bytes", 16384}, {"bytesPerSecond", 4096}}),
        jsonEvent("notice", {{"text", "An earlier update did not finish; this run will complete it."}}),
    };
    if (failed) {
        // A failure ends with a result carrying exit code 1 and a two-line message, followed by a
        // log event. No second versions event is sent.
        events << jsonEvent("result", {{"exitCode", 1}, {"outcome", "failed"},
                                   {"message", "Error: Update failed.\nPlease check the connection."},
                                   {"detail", "data block failed"}})
               << jsonEvent("log", {{"path", "/tmp/logs/run.log"}});
    } else {
        // A success first sends a versions event at stage "updated" in which both areas report
        // V2.00, then a result with exit code 0 and an empty message and detail.
        const QJsonArray after{QJsonObject{{"area", "BOOT"}, {"device", "V2.00"}, {"image", "V2.00"}, {"write", true}},
                               QJsonObject{{"area", "NEW"}, {"device", "V2.00"}, {"image", "V2.00"}, {"write", true}}};
        events << jsonEvent("versions", {{"stage", "updated"}, {"areas", after}})
               << jsonEvent("result", {{"exitCode", 0}, {"outcome", "updated"}, {"message", ""}, {"detail", ""}});
    }
    return events;
}

} // namespace

// QtTest runs these slots in declaration order. Each *_data slot feeds the slot of the same name,
// one row at a time.
class TestCliUnitsView : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void exitCode_data();
    void exitCode();
    void chosenUnits_data();
    void chosenUnits();
    void unitArguments_data();
    void unitArguments();
    void replayGivesTheSameEvents();
    void tableShowsEachUnit();
    void linesNameTheirUnit();
    void boardRewritesItsLines();
    void unitTextsInTheLanguage_data();
    void unitTextsInTheLanguage();
    void resultWordsInBothForms();
};

// A --device value with a comma becomes the devices list, with blanks trimmed and repeats dropped
// ("a , b ,a" gives a, b). Without a comma the value stays in device. An empty item, a trailing
// comma, --all together with --device or --list, and a list together with --history are each
// expected to be errors.
void TestCliUnitsView::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<ParseOutcome>("outcome");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("device");       // a single run's choice
    QTest::addColumn<QStringList>("devices");  // several at once

    QTest::newRow("--all") << QStringList{"--all"} << ParseOutcome::Run << true << "" << QStringList{};
    QTest::newRow("--all --check --json") << QStringList{"--all", "--check", "--json"} << ParseOutcome::Run << true
                                          << "" << QStringList{};
    QTest::newRow("one device") << QStringList{"--device", "sim-2"} << ParseOutcome::Run << false << "sim-2"
                                << QStringList{};
    QTest::newRow("two devices") << QStringList{"--device", "1-4.2,KX40T-0042"} << ParseOutcome::Run << false << ""
                                 << QStringList{"1-4.2", "KX40T-0042"};
    QTest::newRow("blanks and repeats") << QStringList{"--device= a , b ,a"} << ParseOutcome::Run << false << ""
                                        << QStringList{"a", "b"};
    QTest::newRow("one with a trailing comma") << QStringList{"--device", "a,"} << ParseOutcome::Error << false << ""
                                               << QStringList{};
    QTest::newRow("empty item") << QStringList{"--device", "a,,b"} << ParseOutcome::Error << false << ""
                                << QStringList{};
    QTest::newRow("--all with --device") << QStringList{"--all", "--device", "a"} << ParseOutcome::Error << false
                                         << "" << QStringList{};
    QTest::newRow("--all with --list") << QStringList{"--all", "--list"} << ParseOutcome::Error << false << ""
                                       << QStringList{};
    QTest::newRow("a list with --history") << QStringList{"--device", "a,b", "--history"} << ParseOutcome::Error
                                           << false << "" << QStringList{};
}

void TestCliUnitsView::parse()
{
    QFETCH(QStringList, args);
    QFETCH(ParseOutcome, outcome);
    // parseCommandLine reads its list like argv, with the program name first, so the rows leave it
    // out and it is added here.
    args.prepend(QStringLiteral("kx40t-update"));
    const ParseResult r = parseCommandLine(args);
    QCOMPARE(r.outcome, outcome);
    // A non-Run outcome only has to carry a text; its option fields are not checked.
    if (outcome != ParseOutcome::Run) {
        QVERIFY(!r.text.isEmpty());
        return;
    }
    QTEST(r.options.all, "all");
    QTEST(r.options.device, "device");
    QTEST(r.options.devices, "devices");
    // coversSeveralUnits must hold exactly for --all or a non-empty devices list; a single
    // --device is one run.
    QCOMPARE(coversSeveralUnits(r.options), r.options.all || !r.options.devices.isEmpty());
}

// Expected precedence: no units gives 2. Any 1, 2 or 4, or a run that never ended, gives 1, and 1
// wins over a stop (130,1 gives 1) and over a check result (10,1 gives 1). Otherwise a stop code
// wins over successes (0,143 gives 143), and 10 wins over 0.
void TestCliUnitsView::exitCode_data()
{
    QTest::addColumn<QList<int>>("units");  // each unit's exit code; -1: its run never ended
    QTest::addColumn<int>("exitCode");

    QTest::newRow("none found") << QList<int>{} << 2;
    QTest::newRow("all updated or current") << QList<int>{0, 0, 0} << 0;
    QTest::newRow("one failed") << QList<int>{0, 1, 0} << 1;
    QTest::newRow("one not back") << QList<int>{0, 4} << 1;
    QTest::newRow("one lost its unit") << QList<int>{2, 0} << 1;
    QTest::newRow("one never ended") << QList<int>{0, -1} << 1;
    QTest::newRow("stopped by Ctrl-C") << QList<int>{130, 130} << 130;
    QTest::newRow("stopped, one done before") << QList<int>{0, 143} << 143;
    QTest::newRow("stopped and failed") << QList<int>{130, 1} << 1;
    QTest::newRow("check: one behind") << QList<int>{0, 10} << 10;
    QTest::newRow("check: one behind, one failed") << QList<int>{10, 1} << 1;
}

// A -1 is still stored as exitCode, but ended is cleared, so the "never ended" row tests the ended
// flag and not only the code.
void TestCliUnitsView::exitCode()
{
    QFETCH(QList<int>, units);
    QList<UnitSummary> summaries;
    for (int code : units) {
        UnitSummary u = unit(QStringLiteral("sim-1"), QString(), code, QString());
        u.ended = code >= 0;
        summaries.append(u);
    }
    QTEST(unitsExitCode(summaries), "exitCode");
}

// The fixture behind these rows has 1-1 with serial A, 1-2 with serial B and 1-3 with no serial.
// The chosen units follow the order of the selectors, a unit named twice is chosen once, and each
// selector that matches nothing comes back in missing.
void TestCliUnitsView::chosenUnits_data()
{
    QTest::addColumn<QStringList>("selectors");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("missing");

    QTest::newRow("by location, in the order given") << QStringList{"1-2", "1-1"} << QStringList{"1-2", "1-1"}
                                                      << QStringList{};
    QTest::newRow("by serial") << QStringList{"B"} << QStringList{"1-2"} << QStringList{};
    QTest::newRow("the same unit twice") << QStringList{"1-2", "B"} << QStringList{"1-2"} << QStringList{};
    QTest::newRow("one missing") << QStringList{"1-1", "1-9"} << QStringList{"1-1"} << QStringList{"1-9"};
    // A unit without a serial is not chosen by an empty one.
    QTest::newRow("no serial") << QStringList{"1-3", "C"} << QStringList{"1-3"} << QStringList{"C"};
}

void TestCliUnitsView::chosenUnits()
{
    QFETCH(QStringList, selectors);
    QFETCH(QStringList, missing);
    // Only the location of each chosen device is compared, so the other fields are the same shape
    // for all three entries.
    const QList<FoundDevice> connected{{QStringLiteral("1-1"), 5, QStringLiteral("full"), QStringLiteral("A"), true},
                                       {QStringLiteral("1-2"), 6, QStringLiteral("full"), QStringLiteral("B"), true},
                                       {QStringLiteral("1-3"), 7, QStringLiteral("full"), QString(), true}};
    QStringList notFound;
    QStringList chosen;
    // The leading :: reaches the free function; an unqualified chosenUnits inside this member
    // would find the slot of the same name.
    for (const FoundDevice& d : ::chosenUnits(connected, selectors, &notFound))
        chosen.append(d.location);
    QTEST(chosen, "chosen");
    QCOMPARE(notFound, missing);
}

// Each unit's arguments start with --device <location> --json. --sector-progress is added only
// when the user asked for text output. The user's other options follow in the order given, while
// --all, the device list and the user's own --json are dropped.
void TestCliUnitsView::unitArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("unitArgs");

    // Text shows progress per sector at most, so the unit's run sends no more.
    QTest::newRow("plain") << QStringList{"--all"} << QStringList{"--device", "sim-3", "--json", "--sector-progress"};
    QTest::newRow("json") << QStringList{"--all", "--json"} << QStringList{"--device", "sim-3", "--json"};
    // The user's options reach each unit's run; the choice of units and the output form do not.
    QTest::newRow("every option") << QStringList{"--device", "a,b", "--check", "--trace", "--ignore-power",
                                                 "--driver", "sim", "--image", "/tmp/u.bin"}
                                  << QStringList{"--device", "sim-3", "--json", "--sector-progress", "--check",
                                                 "--trace", "--ignore-power", "--driver", "sim", "--image",
                                                 "/tmp/u.bin"};
}

void TestCliUnitsView::unitArguments()
{
    QFETCH(QStringList, args);
    args.prepend(QStringLiteral("kx40t-update"));
    const ParseResult r = parseCommandLine(args);
    QCOMPARE(r.outcome, ParseOutcome::Run);
    // The location is passed as given, standing for the unit that the run is started on.
    QTEST(UnitsSession::unitArguments(r.options, QStringLiteral("sim-3")), "unitArgs");
    // And the unit's run takes them as a single run.
    const ParseResult unitRun =
        parseCommandLine(QStringList{QStringLiteral("kx40t-update")} + UnitsSession::unitArguments(r.options, "sim-3"));
    QCOMPARE(unitRun.outcome, ParseOutcome::Run);
    QVERIFY(!coversSeveralUnits(unitRun.options));
    QCOMPARE(unitRun.options.device, QStringLiteral("sim-3"));
}

// What a unit's run writes, read back and written again, is the same line for line.
void TestCliUnitsView::replayGivesTheSameEvents()
{
    // One stream takes the events as JsonReporter writes them and the other takes their replay.
    // Both outcomes go into the same stream, so both kinds of result, and the log event, are
    // covered.
    std::FILE* original = std::tmpfile();
    std::FILE* replayed = std::tmpfile();
    QVERIFY(original && replayed);
    JsonReporter first(original);
    JsonReporter second(replayed);
    for (const bool failed : {false, true}) {
        for (const QJsonObject& e : unitEvents(QStringLiteral("V1.00"), failed))
            first.emitObject(e);
    }
    // trimmed drops the final newline, so the split gives no empty last line to parse.
    const QList<QByteArray> lines = drain(original).trimmed().split('\n');
    for (const QByteArray& line : lines)
        QVERIFY2(replayEvent(QJsonDocument::fromJson(line).object(), second), line.constData());
    // A summary event is refused, and the line-for-line comparison below shows that nothing was
    // written for it.
    QVERIFY(!replayEvent(jsonEvent("summary"), second));
    // Comparing the line lists shows that the replay keeps both the order and the exact bytes of
    // every event.
    QCOMPARE(drain(replayed).trimmed().split('\n'), lines);
    std::fclose(original);
    std::fclose(replayed);
}

// Four rows with one outcome each: updated; failed with a two-line message and an OSC escape as
// serial; current with no serial; and stopped with "(none)" as its second version.
void TestCliUnitsView::tableShowsEachUnit()
{
    std::FILE* out = std::tmpfile();
    QVERIFY(out);
    UnitSummary stopped = unit(QStringLiteral("sim-4"), QStringLiteral("KXSIM0004"), 130, QStringLiteral("stopped"));
    stopped.before = {QStringLiteral("V1.00"), QString()};
    stopped.before[1] = QStringLiteral("(none)");
    printUnitsTable(out, {unit(QStringLiteral("sim-1"), QStringLiteral("KXSIM0001"), 0, QStringLiteral("updated")),
                          unit(QStringLiteral("sim-2"), QStringLiteral("\x1b]0;owned\a"), 1, QStringLiteral("failed"),
                               QStringLiteral("Error: Update failed.\nPlease check the connection.")),
                          unit(QStringLiteral("sim-3"), QString(), 0, QStringLiteral("current")), stopped});
    const QByteArray output = drain(out);
    std::fclose(out);
    // The raw ESC and BEL of sim-2's serial must not reach the output; the expected row shows them
    // as the text \x1b and \x07.
    VERIFY_NO_CONTROL(output);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    // A header plus one row per unit. The failed message's line break must not add a line.
    QCOMPARE(lines.size(), 5);
    // simplified collapses the padding so that the cell contents can be checked apart from the
    // column widths; alignment is checked after these comparisons.
    QCOMPARE(lines.at(0).simplified(), QByteArray("LOCATION SERIAL VERSIONS TIME RESULT"));
    QCOMPARE(lines.at(1).simplified(), QByteArray("sim-1 KXSIM0001 V1.00 V1.00 -> V2.00 V2.00 7.3 s updated"));
    QCOMPARE(lines.at(2).simplified(),
             QByteArray("sim-2 \\x1b]0;owned\\x07 V1.00 V1.00 7.3 s failed: Error: Update failed. Please check the "
                        "connection."));
    // An empty serial is shown as "-".
    QCOMPARE(lines.at(3).simplified(), QByteArray("sim-3 - V1.00 V1.00 7.3 s current"));
    QCOMPARE(lines.at(4).simplified(), QByteArray("sim-4 KXSIM0004 V1.00 (none) 7.3 s stopped"));
    // The columns line up: every result starts where the header's does.
    const qsizetype column = lines.at(0).indexOf("RESULT");
    for (const QByteArray& line : lines.mid(1))
        QVERIFY2(line.mid(column - 2, 2) == "  " && line.at(column) != ' ', line.constData());
}

// Not on a terminal: each unit's lines as a single run gives them, each with its location.
void TestCliUnitsView::linesNameTheirUnit()
{
    std::FILE* out = std::tmpfile();
    QVERIFY(out);
    {
        // The view writes its event lines and its error lines to the same stream, so they come out
        // interleaved in one file. The braces end the view before drain reads the file.
        std::unique_ptr<UnitsView> view = makeLineUnitsView(out, out);
        QList<UnitSummary> units{unit(QStringLiteral("sim-1"), QStringLiteral("A"), 0, QString()),
                                 unit(QStringLiteral("sim-2"), QStringLiteral("B"), 0, QString())};
        view->begin(units);
        const QList<QJsonObject> good = unitEvents(QStringLiteral("V1.00"), false);
        const QList<QJsonObject> bad = unitEvents(QStringLiteral("\x1b[2J"), true);
        // Alternating the two units' events, index by index, stands for two runs going on at once.
        for (qsizetype i = 0; i < std::max(good.size(), bad.size()); ++i) {
            if (i < good.size())
                view->unitEvent(0, good.at(i));
            if (i < bad.size())
                view->unitEvent(1, bad.at(i));
        }
        view->unitErrorLine(1, QStringLiteral("kx40t-update: data block failed"));
        // noteUnitEvent folds each unit's events into its summary before unitEnded. This is how
        // the "ended:" lines get their kind and message.
        for (int u = 0; u < 2; ++u) {
            for (const QJsonObject& e : u == 0 ? good : bad)
                noteUnitEvent(&units[u], e);
            view->unitEnded(u, units[u]);
        }
        view->finish(units, unitsExitCode(units));
    }
    const QByteArray output = drain(out);
    std::fclose(out);
    VERIFY_NO_CONTROL(output);
    const QList<QByteArray> lines = output.split('\n');
    // The first empty line divides the unit lines from the summary table. Every line before it
    // must name its unit, and more than ten of them are expected.
    const qsizetype table = lines.indexOf(QByteArray());
    QVERIFY(table > 10);
    for (const QByteArray& line : lines.mid(0, table))
        QVERIFY2(line.startsWith("sim-1: ") || line.startsWith("sim-2: "), line.constData());
    // Each line of the two-line failure message is expected to carry its own "sim-2: " prefix.
    QVERIFY(lines.contains("sim-2: Please check the connection."));  // the message's second line too
    QVERIFY(lines.contains("sim-1: ended: updated"));
    QVERIFY(lines.contains("sim-2: ended: failed: Error: Update failed. Please check the connection."));
    // The BOOT version that the device gave as "\x1b[2J" must appear as escaped text in the
    // versions listing.
    QVERIFY(output.contains("sim-2:   BOOT  \\x1b[2J"));
    // The line right after the empty line is expected to be the table header.
    QVERIFY(lines.at(table + 1).startsWith("LOCATION"));
}

// On a terminal: one line per unit, rewritten in place; a notice goes above them; each line says
// how its unit ended; nothing the device says acts on the terminal.
void TestCliUnitsView::boardRewritesItsLines()
{
    std::FILE* out = std::tmpfile();
    QVERIFY(out);
    const int width = 60;
    {
        // The braces end the view before drain reads the file.
        std::unique_ptr<UnitsView> view = makeBoardUnitsView(out, width);
        QList<UnitSummary> units{unit(QStringLiteral("sim-1"), QStringLiteral("\x1b[2J"), 0, QString()),
                                 unit(QStringLiteral("sim-2"), QStringLiteral("KXSIM0002"), 0, QString())};
        view->begin(units);
        view->unitEvent(0, jsonEvent("status", {{"text", "Executing..."}}));
        view->unitEvent(1, jsonEvent("area", {{"area", "MAIN"}, {"state", "updating"}}));
        view->notice(QStringLiteral("Please wait until the update process is complete."));
        // A 200-character status is wider than the width of 60, so this unit's line must be cut
        // short; the checks below expect it to end in "...".
        view->unitEvent(1, jsonEvent("status", {{"text", QString(200, QLatin1Char('x'))}}));
        for (const QJsonObject& e : unitEvents(QStringLiteral("V1.00"), false))
            noteUnitEvent(&units[0], e);
        view->unitEnded(0, units[0]);
        view->finish(units, 1);
    }
    const QByteArray output = drain(out);
    std::fclose(out);
    // sim-1's serial must never reach the output as a live clear-screen sequence, only escaped.
    QVERIFY2(!output.contains("\x1b[2J"), "the device's serial is shown escaped");
    QVERIFY(output.contains("\\x1b[2J"));
    // Every drawing after the first goes back up over the two lines; one that changes nothing is left out.
    QCOMPARE(output.count("\x1b[2A"), 5);  // the last drawing is the same as the one before
    // A notice moves up over the two unit lines, returns to the start of the line and clears to
    // the end of the screen, then prints itself on its own line, so that the unit lines are drawn
    // again below it.
    QVERIFY(output.contains("\x1b[2A\r\x1b[JPlease wait until the update process is complete.\n"));
    // The last drawing: the ended unit says how, the other is still at work, each within the width.
    const QList<QByteArray> last = output.mid(output.lastIndexOf("\x1b[2A") + 4).split('\n');
    QVERIFY2(last.value(0).contains("updated, V2.00 V2.00 (7.3 s)"), last.value(0).constData());
    // The cut status ends with "..." followed by ESC [ K, which clears the rest of the line.
    QVERIFY2(last.value(1).contains("MAIN") && last.value(1).endsWith("...\x1b[K"), last.value(1).constData());
    // The 4 spare bytes are the \r in front (1) and the ESC [ K at the end (3).
    for (int i = 0; i < 2; ++i)
        QVERIFY2(last.value(i).size() <= width + 4, last.value(i).constData());  // \r, \x1b[K
    // After the two unit lines comes one empty line, then the table header.
    QVERIFY(last.value(3).startsWith("LOCATION"));
}

namespace {

// German for the length of one test: the other tests read English.
struct German {
    // Registers the translation resources, loads the German catalogue from them and installs it
    // for the whole application. loaded stays false if either step fails, and the slots check it
    // before comparing.
    German()
    {
        kx40tInitTranslations();
        loaded = translator.load(QStringLiteral(":/i18n/kx40t_de.qm")) && QCoreApplication::installTranslator(&translator);
    }
    // Removing the translator in the destructor ties German to the scope of one test, so the tests
    // after it read English again.
    ~German() { QCoreApplication::removeTranslator(&translator); }
    // Translates with this translator directly, so the expected strings never depend on which
    // translators are installed.
    QString tr(const char* context, const char* source) const { return translator.translate(context, source); }
    QTranslator translator;
    bool loaded = false;
};

} // namespace

// Each row holds a message id, the English text as a unit's run sends it, and the text expected on
// screen. Expected German is built by translating the fixed words first and filling in values such
// as area names and versions afterwards, so those values are never translated.
void TestCliUnitsView::unitTextsInTheLanguage_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("shown");
    // A separate, uninstalled translator is used here, because the data function runs before the
    // slot installs German.
    QTranslator de;
    kx40tInitTranslations();
    QVERIFY(de.load(QStringLiteral(":/i18n/kx40t_de.qm")));
    const auto tr = [&de](const char* context, const char* source) { return de.translate(context, source); };
    const QString rule = QStringLiteral("/etc/udev/rules.d/70-kx40t-updater.rules");

    QTest::newRow("status") << "starting" << QString::fromLatin1(messageTable[6]) << tr("UserTexts", messageTable[6]);
    QTest::newRow("with a number") << "on-battery" << QString::fromLatin1(onBatteryText).arg(12)
                                   << tr("UserTexts", onBatteryText).arg(12);
    QTest::newRow("a text inside another") << "low-battery-ignored"
                                           << QString::fromLatin1(lowBatteryIgnoredText)
                                                  .arg(QString::fromLatin1(lowBatteryText).arg(5))
                                           << tr("CommandLine", lowBatteryIgnoredText)
                                                  .arg(tr("UserTexts", lowBatteryText).arg(5));
    QTest::newRow("cause and remedy") << "no-permission"
                                      << QString::fromLatin1(noPermissionCause) + QLatin1Char('\n')
                                             + QString::fromLatin1(elsewhereRemedy).arg(rule)
                                      << tr("UserTexts", noPermissionCause) + QLatin1Char('\n')
                                             + tr("UserTexts", elsewhereRemedy).arg(rule);
    QTest::newRow("same value twice") << "no-permission"
                                      << QString::fromLatin1(noPermissionCause) + QLatin1Char('\n')
                                             + QString::fromLatin1(noRuleRemedy).arg(QStringLiteral("a.rules"))
                                      << tr("UserTexts", noPermissionCause) + QLatin1Char('\n')
                                             + tr("UserTexts", noRuleRemedy).arg(QStringLiteral("a.rules"));
    // The area names are filled in after translation and stay as the device named them.
    QTest::newRow("area names stay") << "update-available" << QStringLiteral("Update available: BOOT, MAIN")
                                     << tr("CommandLine", updateAvailableText).arg(QStringLiteral("BOOT, MAIN"));
    // Words from the device: a version that reads like a place holder, or like one of our texts.
    QTest::newRow("a value like a place holder")
        << "update-available" << QStringLiteral("Update available: %2")
        << tr("CommandLine", updateAvailableText).replace(QStringLiteral("%1"), QStringLiteral("%2"));
    // A device value that equals one of the program's own English texts is still shown as it came,
    // not translated.
    QTest::newRow("a value like a text") << "update-available" << QStringLiteral("Update available: Rebooting...")
                                         << tr("CommandLine", updateAvailableText).arg(QStringLiteral("Rebooting..."));
    // unitNoResultText(3) gives the English; the screen must show the German wording with 3 filled
    // in.
    QTest::newRow("this program's own") << "" << unitNoResultText(3)
                                        << tr("CommandLine", "the run for this KX40T ended with exit code %1 and no result")
                                               .arg(3);
    // The step name is looked up in the RequestNames context and then placed into the translated
    // failure text.
    QTest::newRow("a failed step") << "" << QStringLiteral("data block transfer failed")
                                   << tr("CommandLine", stepFailedText).arg(tr("RequestNames", "data block transfer"));
    // Both the step name and the reason are translated separately and then filled into the two
    // place holders.
    QTest::newRow("a failed step and why")
        << "" << QStringLiteral("port search failed: the interface was not found again")
        << tr("CommandLine", stepFailedBecauseText)
               .arg(tr("RequestNames", "port search"), tr("CommandLine", notFoundAgainText));
    // The device's version and the area names as they are, the words around them translated.
    QTest::newRow("not as the image after the restart")
        << "" << QStringLiteral("after the restart: BOOT not reported; MAIN reports V1.0; x")
        << tr("CommandLine", afterRestartText)
               .arg(tr("CommandLine", areaNotReportedText).arg(QStringLiteral("BOOT")) + QStringLiteral("; ")
                    + tr("CommandLine", areaReportsText).arg(QStringLiteral("MAIN"), QStringLiteral("V1.0; x")));
    // An unknown step name keeps its English while the words around it are translated.
    QTest::newRow("a step of another version") << "" << QStringLiteral("frobnication failed")
                                               << tr("CommandLine", stepFailedText).arg(QStringLiteral("frobnication"));
    // What a run of another version may say: as it came.
    QTest::newRow("unknown id") << "something-new" << QString::fromLatin1(messageTable[6])
                                << QString::fromLatin1(messageTable[6]);
    // Text that differs from the id's English text is shown unchanged.
    QTest::newRow("other wording") << "starting" << QStringLiteral("Starting now") << QStringLiteral("Starting now");
    // Only the first half of a two-part text does not match, so it is shown unchanged.
    QTest::newRow("half a composite") << "no-permission" << QString::fromLatin1(noPermissionCause)
                                      << QString::fromLatin1(noPermissionCause);
    // Without an id, even a known English text is not translated.
    QTest::newRow("no id, not ours") << "" << QString::fromLatin1(messageTable[6]) << QString::fromLatin1(messageTable[6]);
    // Empty text stays empty with or without an id.
    QTest::newRow("empty") << "starting" << QString() << QString();
}

void TestCliUnitsView::unitTextsInTheLanguage()
{
    QFETCH(QString, id);
    QFETCH(QString, english);
    QFETCH(QString, shown);
    // German is installed only for this row and is removed when the slot returns.
    const German german;
    QVERIFY(german.loaded);
    QCOMPARE(shownEventText(id, english), shown);
}

// The summary keeps the English words scripts read; the table and lines show the language's.
void TestCliUnitsView::resultWordsInBothForms()
{
    // Two summaries carry a messageId and one does not. The ids decide which texts can be shown
    // translated.
    UnitSummary available = unit(QStringLiteral("sim-1"), QString(), ExitCode::UpdateAvailable,
                                 QStringLiteral("update-available"), QStringLiteral("Update available: BOOT"));
    available.messageId = QStringLiteral("update-available");
    UnitSummary failed = unit(QStringLiteral("sim-2"), QString(), ExitCode::UpdateFailed, QStringLiteral("failed"),
                              QString::fromLatin1(messageTable[4]));
    failed.messageId = QStringLiteral("update-failed");
    const UnitSummary updated = unit(QStringLiteral("sim-3"), QString(), ExitCode::Ok, QStringLiteral("updated"));

    // English only: the table's word starts small.
    QCOMPARE(shownUnitResultText(available), QStringLiteral("update available: BOOT"));

    // Everything below runs with German installed.
    const German german;
    QVERIFY(german.loaded);
    // unitResultText stays English and begins in lower case whatever translator is installed.
    QCOMPARE(unitResultText(available), QStringLiteral("update available: BOOT"));
    QCOMPARE(shownUnitResultText(available), german.tr("CommandLine", updateAvailableText).arg(QStringLiteral("BOOT")));
    // The newline in the failure message becomes a space, and simplified then collapses any run of
    // whitespace that results.
    const QString oneLineFailure = QString::fromLatin1(messageTable[4]).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QCOMPARE(unitResultText(failed), QStringLiteral("failed: ") + oneLineFailure.simplified());
    QCOMPARE(shownUnitResultText(failed),
             german.tr("CommandLine", "failed: %1")
                 .arg(german.tr("UserTexts", messageTable[4]).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified()));
    QCOMPARE(unitResultText(updated), QStringLiteral("updated"));
    QCOMPARE(shownUnitResultText(updated), german.tr("CommandLine", "updated"));
    // The summary event, which --json writes, stays English.
    const QJsonObject summary = unitsSummaryEvent({available, failed, updated}, ExitCode::UpdateFailed);
    const QJsonArray rows = summary.value(QLatin1String("units")).toArray();
    QCOMPARE(rows.at(0).toObject().value(QLatin1String("result")).toString(), QStringLiteral("update available: BOOT"));
    QCOMPARE(rows.at(2).toObject().value(QLatin1String("result")).toString(), QStringLiteral("updated"));
}

QTEST_GUILESS_MAIN(TestCliUnitsView)
#include "tst_cli_unitsview.moc"
