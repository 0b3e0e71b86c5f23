// The command line's option parsing and its output forms, without a device.

#include "texts/UserTexts.h"
#include "cli/CliOptions.h"
#include "cli/DeviceListing.h"
#include "cli/JsonReporter.h"
#include "cli/ProgressFormat.h"
#include "cli/TextReporter.h"
#include "cli/TraceOutput.h"
#include "messages/Trace.h"
#include "tests/ControlBytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unistd.h>

// Tests the command line's option parsing and output formatters in-process, without a device:
// parseCommandLine, the percent, bar and rate helpers, TextReporter and JsonReporter,
// printDeviceTable and the trace output. Reporters write into a std::tmpfile and live in an inner
// block, so they are destroyed before drain reads the file back and the test compares lines or
// parsed JSON. Several rows feed device text holding escape sequences and C1 controls: text output
// must show them escaped, and JSON must keep them exact. Tests that swap the Qt message handler or
// stderr restore them before asserting, so a failed comparison cannot leave them redirected. The
// metatype declaration lets ParseOutcome serve as a QTest data column.
Q_DECLARE_METATYPE(ParseOutcome)

namespace {

// Everything written to a temporary stream, read back.
QByteArray drain(std::FILE* f)
{
    // The stdio buffer may still hold the reporter's bytes and the position sits at the end, so
    // flush and rewind before reading. The loop stops when fread returns 0. The file stays open,
    // and each caller closes it.
    std::fflush(f);
    std::rewind(f);
    QByteArray all;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        all.append(buffer, qsizetype(n));
    return all;
}

// The sector is zero-based: sector 2 of 16 is shown as "sector 3/16". The fixed rate of 2048 B/s
// is expected to read "2.0 KiB/s".
ProgressSample sample(int value, int total, const char* area, int sector, int sectors)
{
    ProgressSample s;
    s.value = value;
    s.total = total;
    s.area = QLatin1String(area);
    s.sector = sector;
    s.sectors = sectors;
    s.bytesPerSecond = 2048;
    return s;
}

// Builds a string from raw UTF-16 code units, so rows can hold single units such as U+009B, U+0085
// or U+202E directly.
QString chars(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s += QChar(u);
    return s;
}

// Every message text keepMessage receives, in order; traceSwitchReachesTheEngine clears it before
// each row.
QStringList g_shown;

// Keeps only the text, dropping type and context, so g_shown can be compared directly with the
// expected trace lines.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_shown << text;
}

} // namespace

class TestCliOutput : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void percentAndBar_data();
    void percentAndBar();
    void rate_data();
    void rate();
    void progressLinesNameAreaAndSectorFromOne();
    void textProgress_data();
    void textProgress();
    void textVersionsMarkAreasToWrite();
    void jsonEveryLineIsAnObject();
    void traceSwitchReachesTheEngine_data();
    void traceSwitchReachesTheEngine();
    void textShowsDeviceTextEscaped_data();
    void textShowsDeviceTextEscaped();
    void jsonKeepsDeviceTextExactWithoutControls();
    void listingShowsSerialEscaped_data();
    void listingShowsSerialEscaped();
    void traceShowsControlsEscaped();
};

// The check, json, trace, driver and image columns are compared only for rows expecting Run; in
// other rows they are placeholders. Without --image the path is embeddedImagePath. A driver name
// keeps its case: "USB" stays "USB".
void TestCliOutput::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<ParseOutcome>("outcome");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("image");

    const QString embedded = QLatin1String(embeddedImagePath);
    QTest::newRow("no options") << QStringList{} << ParseOutcome::Run << false << false << false << QString()
                                << embedded;
    QTest::newRow("all flags") << QStringList{"--check", "--json", "--trace"} << ParseOutcome::Run << true << true
                               << true << QString() << embedded;
    QTest::newRow("single dash long") << QStringList{"-check"} << ParseOutcome::Run << true << false << false
                                      << QString() << embedded;
    QTest::newRow("driver sim") << QStringList{"--driver", "sim"} << ParseOutcome::Run << false << false << false
                                << "sim" << embedded;
    QTest::newRow("driver=none") << QStringList{"--driver=none"} << ParseOutcome::Run << false << false << false
                                 << "none" << embedded;
    QTest::newRow("driver any case") << QStringList{"--driver", "USB"} << ParseOutcome::Run << false << false
                                     << false << "USB" << embedded;
    QTest::newRow("test image") << QStringList{"--image", "/tmp/x.bin"} << ParseOutcome::Run << false << false
                                << false << QString() << "/tmp/x.bin";
    QTest::newRow("help") << QStringList{"--help"} << ParseOutcome::Help << false << false << false << QString()
                          << QString();
    QTest::newRow("-h") << QStringList{"-h"} << ParseOutcome::Help << false << false << false << QString()
                        << QString();
    QTest::newRow("version") << QStringList{"--version"} << ParseOutcome::Version << false << false << false
                             << QString() << QString();
    // Every row from here expects Error: a driver name not accepted, an empty or missing value, a
    // repeated --driver, an unknown option, "-r", a bare argument, or an empty --image.
    QTest::newRow("unknown driver") << QStringList{"--driver", "floppy"} << ParseOutcome::Error << false << false
                                    << false << QString() << QString();
    QTest::newRow("empty driver") << QStringList{"--driver="} << ParseOutcome::Error << false << false << false
                                  << QString() << QString();
    QTest::newRow("driver without value") << QStringList{"--driver"} << ParseOutcome::Error << false << false
                                          << false << QString() << QString();
    QTest::newRow("driver twice") << QStringList{"--driver", "sim", "--driver", "usb"} << ParseOutcome::Error
                                  << false << false << false << QString() << QString();
    QTest::newRow("unknown option") << QStringList{"--force"} << ParseOutcome::Error << false << false << false
                                    << QString() << QString();
    QTest::newRow("window option") << QStringList{"-r"} << ParseOutcome::Error << false << false << false
                                   << QString() << QString();
    QTest::newRow("argument") << QStringList{"update"} << ParseOutcome::Error << false << false << false
                              << QString() << QString();
    QTest::newRow("empty image") << QStringList{"--image="} << ParseOutcome::Error << false << false << false
                                 << QString() << QString();
}

void TestCliOutput::parse()
{
    QFETCH(QStringList, args);
    QFETCH(ParseOutcome, outcome);
    // The rows list only options, so the program name goes first, as in a real argument list.
    args.prepend(QStringLiteral("kx40t-update"));
    const ParseResult r = parseCommandLine(args);
    QCOMPARE(r.outcome, outcome);
    // Only Run checks the parsed fields. Help must name --check and --driver but not --image,
    // Version must match exactly, and Error only needs some message.
    switch (outcome) {
    case ParseOutcome::Run:
        QTEST(r.options.check, "check");
        QTEST(r.options.json, "json");
        QTEST(r.options.trace, "trace");
        QTEST(r.options.driver, "driver");
        QTEST(r.options.imagePath, "image");
        break;
    case ParseOutcome::Help:
        QVERIFY(r.text.contains(QLatin1String("--check")));
        QVERIFY(r.text.contains(QLatin1String("--driver")));
        QVERIFY2(!r.text.contains(QLatin1String("--image")), "the test-only option stays out of the help");
        break;
    case ParseOutcome::Version:
        QCOMPARE(r.text, QStringLiteral("1.0.1"));
        break;
    case ParseOutcome::Error:
        QVERIFY(!r.text.isEmpty());
        break;
    }
}

void TestCliOutput::percentAndBar_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("bar");

    // The percent is truncated: 1/272 gives 0 and 136/272 gives 50, which fills 5 of the 10 bar
    // cells.
    QTest::newRow("nothing to do") << 0 << 0 << 0 << "[----------]";
    QTest::newRow("first block") << 1 << 272 << 0 << "[----------]";
    QTest::newRow("half") << 136 << 272 << 50 << "[#####-----]";
    QTest::newRow("done") << 272 << 272 << 100 << "[##########]";
    // Values past the total clamp to 100 and negative values to 0. INT_MAX/INT_MAX must still give
    // 100, so the arithmetic may not overflow int. A zero or negative total gives 0 instead of
    // dividing.
    QTest::newRow("past the end") << 300 << 272 << 100 << "[##########]";
    QTest::newRow("negative") << -5 << 10 << 0 << "[----------]";
    QTest::newRow("no overflow") << INT_MAX << INT_MAX << 100 << "[##########]";
    QTest::newRow("negative total") << 3 << -1 << 0 << "[----------]";
}

void TestCliOutput::percentAndBar()
{
    QFETCH(int, value);
    QFETCH(int, total);
    QTEST(progressPercent(value, total), "percent");
    QTEST(progressBar(value, total, 10), "bar");
}

void TestCliOutput::rate_data()
{
    QTest::addColumn<double>("bytesPerSecond");
    QTest::addColumn<QString>("text");
    // Below 1024 the rate is whole bytes. 1536 / 1024 gives 1.5 with one decimal, and an exact 3
    // MiB still shows "3.0". Negative, NaN and infinite rates all show "0 B/s".
    QTest::newRow("zero") << 0.0 << "0 B/s";
    QTest::newRow("bytes") << 1023.0 << "1023 B/s";
    QTest::newRow("kibibytes") << 1536.0 << "1.5 KiB/s";
    QTest::newRow("mebibytes") << 3.0 * 1024 * 1024 << "3.0 MiB/s";
    QTest::newRow("negative") << -1.0 << "0 B/s";
    QTest::newRow("not a number") << std::nan("") << "0 B/s";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0 B/s";
}

void TestCliOutput::rate()
{
    QFETCH(double, bytesPerSecond);
    QTEST(formatRate(bytesPerSecond), "text");
}

void TestCliOutput::progressLinesNameAreaAndSectorFromOne()
{
    // 136 of 272 gives " 50%", and zero-based sector 2 shows as 3. In the log line the sector is
    // padded to the width of the count: 16 has two digits, so 3 reads " 3", giving two spaces
    // after "sector".
    const ProgressSample s = sample(136, 272, "MAIN", 2, 16);
    const QString term = terminalProgressLine(s);
    QVERIFY2(term.contains(QLatin1String(" 50%")), qPrintable(term));
    QVERIFY2(term.contains(QLatin1String("MAIN sector 3/16")), qPrintable(term));
    QVERIFY2(term.contains(QLatin1String("2.0 KiB/s")), qPrintable(term));
    QVERIFY2(term.startsWith(QLatin1Char('[')), qPrintable(term));
    const QString plain = sectorWrittenLine(s);
    QVERIFY2(plain.startsWith(QLatin1String("MAIN sector  3/16 written")), qPrintable(plain));
    QVERIFY2(!plain.contains(QLatin1Char('\r')) && !plain.contains(QLatin1Char('\x1b')), qPrintable(plain));
}

void TestCliOutput::textProgress_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::newRow("terminal") << true;
    QTest::newRow("log") << false;
}

// A terminal gets one rewritten line that is ended before the next text; a log gets one plain
// line per written sector and no control characters.
void TestCliOutput::textProgress()
{
    // One sequence serves both rows: a status, three progress samples, one written sector, a
    // notice and a final status.
    QFETCH(bool, terminal);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    QVERIFY(out && err);
    {
        TextReporter reporter(out, err, terminal);
        reporter.status(QStringLiteral("Executing..."));
        reporter.progress(sample(1, 8, "BOOT", 0, 2));
        reporter.progress(sample(2, 8, "BOOT", 0, 2));
        reporter.sectorWritten(sample(2, 8, "BOOT", 0, 2));
        reporter.progress(sample(3, 8, "BOOT", 1, 2));
        // The notice is the only text expected on err; status and progress go to out.
        reporter.notice(QLatin1String(messageTable[14]));
        reporter.status(QStringLiteral("Update is completed."));
    }
    const QByteArray text = drain(out);
    const QByteArray errors = drain(err);
    std::fclose(out);
    std::fclose(err);

    QCOMPARE(errors, QByteArray(messageTable[14]) + '\n');
    QVERIFY2(text.startsWith("Executing...\n"), text.constData());
    QVERIFY2(text.endsWith("\nUpdate is completed.\n"), text.constData());
    // On a terminal each of the three progress calls and the sectorWritten call starts with '\r',
    // giving 4. The zero-based sector 1 of the last sample shows as "2/2". No "written" lines
    // appear.
    if (terminal) {
        QCOMPARE(text.count('\r'), 4);  // three progress samples and the written sector
        QVERIFY2(text.contains("\r[#####"), text.constData());
        QVERIFY2(text.contains("BOOT sector 2/2"), text.constData());
        // The open progress line is ended before the status goes out.
        QVERIFY2(text.contains("\x1b[K\nUpdate is completed."), text.constData());
        QVERIFY(!text.contains("written"));
    } else {
        // In log mode progress calls print nothing. Only sectorWritten adds a line, and its
        // zero-based sector 0 reads "1/2".
        QCOMPARE(text.count('\r') + text.count('\x1b'), 0);
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 4);  // status, one sector line, status, and the empty rest
        QVERIFY2(lines.at(1).startsWith("BOOT sector 1/2 written"), lines.at(1).constData());
    }
}

void TestCliOutput::textVersionsMarkAreasToWrite()
{
    std::FILE* out = std::tmpfile();
    QVERIFY(out);
    {
        TextReporter reporter(out, out, false);
        // Traced through the expected rows: a true last flag adds "to be updated." A false second
        // flag prints "-" in the device column, and a false fourth flag prints "-" in the image
        // column. A true second flag with an empty version prints "(none)".
        AreaRow boot{QStringLiteral("BOOT"), true, QStringLiteral("V1.00"), true, QStringLiteral("V2.00"), true};
        AreaRow main{QStringLiteral("MAIN"), true, QStringLiteral("V2.00"), true, QStringLiteral("V2.00"), false};
        AreaRow dice{QStringLiteral("DICE"), true, QStringLiteral("V1.00"), false, QString(), false};
        AreaRow extra{QStringLiteral("EXTRA"), false, QString(), true, QStringLiteral("V1.00"), false};
        // Reported without a version: left half written by an update that did not finish.
        AreaRow half{QStringLiteral("HALF"), true, QString(), true, QStringLiteral("V2.00"), true};
        reporter.versions(VersionStage::Device, {boot, main, dice, extra, half});
        reporter.versions(VersionStage::Updated, {boot});
    }
    const QList<QByteArray> lines = drain(out).split('\n');
    std::fclose(out);
    QCOMPARE(lines.size(), 11);
    QVERIFY(lines.at(1).contains("Device") && lines.at(1).contains("Image"));
    // simplified() collapses the column padding, so these comparisons do not depend on column
    // widths.
    QCOMPARE(lines.at(2).simplified(), QByteArray("BOOT V1.00 V2.00 to be updated."));
    QCOMPARE(lines.at(3).simplified(), QByteArray("MAIN V2.00 V2.00"));
    QCOMPARE(lines.at(4).simplified(), QByteArray("DICE V1.00 -"));
    QCOMPARE(lines.at(5).simplified(), QByteArray("EXTRA - V1.00"));
    QCOMPARE(lines.at(6).simplified(), QByteArray("HALF (none) V2.00 to be updated."));
    // After the update the rows carry no marks.
    QCOMPARE(lines.at(9).simplified(), QByteArray("BOOT V1.00 V2.00"));
}

void TestCliOutput::jsonEveryLineIsAnObject()
{
    std::FILE* out = std::tmpfile();
    QVERIFY(out);
    {
        // The seven calls must give seven lines, each a JSON object whose "event" names the call
        // in this order.
        JsonReporter reporter(out);
        reporter.versions(VersionStage::Device,
                          {AreaRow{QStringLiteral("BOOT"), false, QString(), true, QStringLiteral("V2.00"), false}});
        reporter.status(QStringLiteral("Line\nbreak \"quoted\""));
        reporter.areaState(QStringLiteral("BOOT"), AreaState::Updating);
        reporter.progress(sample(3, 8, "BOOT", 1, 2));
        reporter.sectorWritten(sample(4, 8, "BOOT", 1, 2));
        reporter.notice(QLatin1String(messageTable[14]));
        reporter.result(Outcome{1, QStringLiteral("failed"), QLatin1String(messageTable[4]), QStringLiteral("x")});
    }
    const QList<QByteArray> lines = drain(out).trimmed().split('\n');
    std::fclose(out);
    const QStringList events{"versions", "status", "area", "progress", "sector", "notice", "result"};
    QCOMPARE(lines.size(), events.size());
    for (int i = 0; i < lines.size(); ++i) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(lines.at(i), &error);
        QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), lines.at(i).constData());
        QCOMPARE(doc.object().value(QLatin1String("event")).toString(), events.at(i));
    }
    const QJsonObject versions = QJsonDocument::fromJson(lines.at(0)).object();
    const QJsonObject row = versions.value(QLatin1String("areas")).toArray().at(0).toObject();
    // The BOOT row's second flag is false, so "device" must be JSON null rather than an empty
    // string.
    QVERIFY2(row.value(QLatin1String("device")).isNull(), "an unreported area has no device version");
    // The newline and quotes survive as JSON escapes, so the status still fits on one line and
    // reads back unchanged.
    QCOMPARE(QJsonDocument::fromJson(lines.at(1)).object().value(QLatin1String("text")).toString(),
             QStringLiteral("Line\nbreak \"quoted\""));
    const QJsonObject progress = QJsonDocument::fromJson(lines.at(3)).object();
    // 3 of 8 is 37.5 and is truncated to 37. The sector stays zero-based 1 in JSON, unlike the
    // text form, which adds one.
    QCOMPARE(progress.value(QLatin1String("percent")).toInt(), 37);
    QCOMPARE(progress.value(QLatin1String("sector")).toInt(), 1);
    const QJsonObject result = QJsonDocument::fromJson(lines.at(6)).object();
    QCOMPARE(result.value(QLatin1String("exitCode")).toInt(), 1);
    QCOMPARE(result.value(QLatin1String("message")).toString(), QLatin1String(messageTable[4]));
}

void TestCliOutput::traceSwitchReachesTheEngine_data()
{
    QTest::addColumn<bool>("showTrace");
    QTest::newRow("--trace") << true;
    QTest::newRow("no --trace") << false;
}

// Without --trace the engine must not even build its trace lines; with it, every line shows.
void TestCliOutput::traceSwitchReachesTheEngine()
{
    QFETCH(bool, showTrace);
    // Installing nullptr returns the current handler and puts Qt's default back, so
    // installTraceOutput starts from the default. keepMessage then replaces whatever it installed,
    // so g_shown sees the raw trace text.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    installTraceOutput(showTrace);
    g_shown.clear();
    qInstallMessageHandler(keepMessage);
    int formatted = 0;
    // The counter moves only if the macro evaluates its arguments. With tracing off, formatted
    // must stay 0, which shows the line is never built.
    const auto count = [&formatted] { return ++formatted; };
    KX40T_TRACE("  trace line %d", count());
    const bool enabled = traceEnabled();
    // Tracing is left on and the previous handler restored before the QCOMPAREs, so a failing row
    // does not leave keepMessage installed.
    installTraceOutput(true);
    qInstallMessageHandler(previous);
    QCOMPARE(enabled, showTrace);
    QCOMPARE(formatted, showTrace ? 1 : 0);
    QCOMPARE(g_shown, showTrace ? QStringList{QStringLiteral("  trace line 1")} : QStringList());
}

void TestCliOutput::textShowsDeviceTextEscaped_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("shown");

    // "where" chooses which field or call receives the text, and "shown" is the escaped form
    // expected. ESC becomes \x1b, BEL \x07, U+009B \x9b and CR \x0d. A line feed in an area name
    // becomes \x0a, followed by the column padding.
    QTest::newRow("screen wiped by a version") << QStringLiteral("device") << QStringLiteral("\x1b[2J") << QByteArray("\\x1b[2J");
    QTest::newRow("clipboard written by an area name")
        << QStringLiteral("area") << QStringLiteral("\x1b]52;c;aGk=\a") << QByteArray("\\x1b]52;c;aGk=\\x07");
    QTest::newRow("8-bit control in a version") << QStringLiteral("device") << chars({0x9B, u'2', u'J'}) << QByteArray("\\x9b2J");
    QTest::newRow("line feed in an area name forges no line") << QStringLiteral("area") << QStringLiteral("MA\nIN")
                                                              << QByteArray("MA\\x0aIN  ");
    QTest::newRow("image version") << QStringLiteral("image") << QStringLiteral("V2\x1b[1A") << QByteArray("V2\\x1b[1A");
    // 100 nines are cut to 61 followed by "...". A failure detail line is prefixed with
    // "kx40t-update: ", and an area state is followed by " updating...".
    QTest::newRow("over-long version is cut")
        << QStringLiteral("device") << QString(100, QLatin1Char('9')) << QByteArray(61, '9') + "...";
    QTest::newRow("lines above erased by an after-the-restart line")
        << QStringLiteral("detail") << QStringLiteral("after the restart: MAIN reports \x1b[1A\x1b[2K")
        << QByteArray("kx40t-update: after the restart: MAIN reports \\x1b[1A\\x1b[2K");
    QTest::newRow("status line") << QStringLiteral("status") << QStringLiteral("Starting\x1b[2J") << QByteArray("Starting\\x1b[2J");
    QTest::newRow("area being written") << QStringLiteral("areaState") << QStringLiteral("MA\x1b[2JIN")
                                        << QByteArray("MA\\x1b[2JIN updating...");
    QTest::newRow("notice") << QStringLiteral("notice") << QStringLiteral("half\rway") << QByteArray("half\\x0dway");
}

// Nothing a device says reaches the terminal as control: the version table, status, notices
// and error lines show it escaped.
void TestCliOutput::textShowsDeviceTextEscaped()
{
    QFETCH(QString, where);
    QFETCH(QString, text);
    QFETCH(QByteArray, shown);
    std::FILE* out = std::tmpfile();
    QVERIFY(out);
    {
        TextReporter reporter(out, out, false);
        AreaRow row{QStringLiteral("BOOT"), true, QStringLiteral("V1.00"), true, QStringLiteral("V2.00"), true};
        // The row is altered only for area, device and image. Those three cases, and any other
        // value, reach the versions call; the other cases leave the row unused.
        if (where == QLatin1String("area"))
            row.area = text;
        else if (where == QLatin1String("device"))
            row.deviceVersion = text;
        else if (where == QLatin1String("image"))
            row.imageVersion = text;
        if (where == QLatin1String("status"))
            reporter.status(text);
        else if (where == QLatin1String("areaState"))
            reporter.areaState(text, AreaState::Updating);
        else if (where == QLatin1String("notice"))
            reporter.notice(text);
        else if (where == QLatin1String("detail"))
            reporter.result(Outcome{1, QStringLiteral("failed"), QLatin1String(messageTable[4]), text});
        else
            reporter.versions(VersionStage::Device, {row});
    }
    const QByteArray output = drain(out);
    std::fclose(out);
    QVERIFY2(output.contains(shown), output.constData());
    VERIFY_NO_CONTROL(output);
}

// The JSON output carries the device's text exactly, as JSON escapes, and no control byte.
void TestCliOutput::jsonKeepsDeviceTextExactWithoutControls()
{
    // Each string is used as both area name and device version. They cover an ESC sequence,
    // U+009B, DEL, quote with backslash and newline, and U+0085 with U+202E.
    const QStringList hostile{QStringLiteral("\x1b[2J"), chars({0x9B, u'2', u'J'}), chars({u'V', 0x7F}),
                              QStringLiteral("a\"b\\c\n"), chars({0x85, 0x202E, u'x'})};
    std::FILE* out = std::tmpfile();
    QVERIFY(out);
    {
        JsonReporter reporter(out);
        QList<AreaRow> rows;
        for (const QString& text : hostile)
            rows.append(AreaRow{text, true, text, true, QStringLiteral("V2.00"), true});
        reporter.versions(VersionStage::Device, rows);
        // The detail joins all the strings with spaces, and the message is empty. The output must
        // still be exactly two lines: versions and result.
        reporter.result(Outcome{1, QStringLiteral("failed"), QString(), hostile.join(QLatin1Char(' '))});
    }
    const QByteArray output = drain(out);
    std::fclose(out);
    VERIFY_NO_CONTROL(output);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QJsonParseError error{};
    // Parsing back must return every string unchanged, so the controls appear in the output only
    // as JSON escapes.
    const QJsonArray areas =
        QJsonDocument::fromJson(lines.at(0), &error).object().value(QLatin1String("areas")).toArray();
    QVERIFY2(error.error == QJsonParseError::NoError, lines.at(0).constData());
    QCOMPARE(areas.size(), hostile.size());
    for (int i = 0; i < hostile.size(); ++i) {
        QCOMPARE(areas.at(i).toObject().value(QLatin1String("area")).toString(), hostile.at(i));
        QCOMPARE(areas.at(i).toObject().value(QLatin1String("device")).toString(), hostile.at(i));
    }
    QCOMPARE(QJsonDocument::fromJson(lines.at(1)).object().value(QLatin1String("detail")).toString(),
             hostile.join(QLatin1Char(' ')));
}

void TestCliOutput::listingShowsSerialEscaped_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QByteArray>("shown");

    // An empty serial shows "-" plus padding. 126 'S' are cut to 61 plus "...", the same limit as
    // for versions.
    QTest::newRow("plain") << QStringLiteral("KX40T-0042") << QByteArray(" KX40T-0042 ");
    QTest::newRow("none") << QString() << QByteArray(" -  ");
    QTest::newRow("screen cleared") << QStringLiteral("\x1b[2J\x1b[H") << QByteArray(" \\x1b[2J\\x1b[H ");
    QTest::newRow("title set") << QStringLiteral("\x1b]0;owned\a") << QByteArray(" \\x1b]0;owned\\x07 ");
    QTest::newRow("hidden link") << QStringLiteral("\x1b]8;;http://e.test\x1b\\ok\x1b]8;;\x1b\\")
                                 << QByteArray(" \\x1b]8;;http://e.test\\x1b\\\\ok\\x1b]8;;\\x1b\\\\ ");
    QTest::newRow("clipboard written") << QStringLiteral("\x1b]52;c;aGk=\a") << QByteArray(" \\x1b]52;c;aGk=\\x07 ");
    QTest::newRow("8-bit CSI") << chars({0x9B, u'2', u'J'}) << QByteArray(" \\x9b2J ");
    QTest::newRow("longest descriptor is cut") << QString(126, QLatin1Char('S')) << QByteArray(61, 'S') + "... ";
}

// --list shows the serial number (the kernel passes the device's own unfiltered) escaped.
void TestCliOutput::listingShowsSerialEscaped()
{
    QFETCH(QString, serial);
    QFETCH(QByteArray, shown);
    // The fixed location, address, speed and mayOpen fields fix the line's start, "1-4.2      7
    // full  ", and its end, " yes". Only the serial varies.
    FoundDevice device;
    device.location = QStringLiteral("1-4.2");
    device.address = 7;
    device.speed = QStringLiteral("full");
    device.serial = serial;
    device.mayOpen = true;
    std::FILE* out = std::tmpfile();
    QVERIFY(out);
    printDeviceTable(out, {device});
    const QByteArray output = drain(out);
    std::fclose(out);
    const QList<QByteArray> lines = output.split('\n');
    // Three parts: the heading, the device line, and the empty rest after the final newline.
    QCOMPARE(lines.size(), 3); // heading, the device, and the end of the last line
    QVERIFY2(lines.at(1).startsWith("1-4.2      7       full  "), lines.at(1).constData());
    QVERIFY2(lines.at(1).contains(shown), lines.at(1).constData());
    QVERIFY2(lines.at(1).endsWith(" yes"), lines.at(1).constData());
    VERIFY_NO_CONTROL(output);
    VERIFY_SEVEN_BIT(output);
}

// --trace writes what the program traces, and a trace may quote a device or a file: controls in
// it show escaped, line breaks stay.
void TestCliOutput::traceShowsControlsEscaped()
{
    std::FILE* captured = std::tmpfile();
    QVERIFY(captured);
    // The trace output writes to the stderr descriptor, so the descriptor itself is pointed at the
    // temporary file. Earlier buffered stderr bytes are flushed first so they do not land in the
    // capture.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    QVERIFY(saved >= 0);
    QVERIFY(::dup2(::fileno(captured), STDERR_FILENO) >= 0);
    // The default handler goes back before installTraceOutput(true), so the trace handler is the
    // one that formats both messages below.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    installTraceOutput(true);
    // BEL shows as \x07, and the bytes C2 9B, U+009B in UTF-8, show as \x9b.
    KX40T_TRACE("  RX name: %s", "\x1b]0;owned\a\xc2\x9b" "2J");
    // A qWarning passes through the same handler: line feeds stay line breaks, while CR and ESC
    // are escaped.
    qWarning("first\nsecond\r\x1b[K");
    // Flushed while the descriptor still points at the file. The handler and stderr are then
    // restored before the comparison can return early.
    std::fflush(stderr);
    qInstallMessageHandler(previous);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    const QByteArray output = drain(captured);
    std::fclose(captured);
    QCOMPARE(output, QByteArray("  RX name: \\x1b]0;owned\\x07\\x9b2J\nfirst\nsecond\\x0d\\x1b[K\n"));
}

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_cli_output.moc"
