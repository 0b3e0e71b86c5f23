// kx40t-update in the user's language: under a German or Japanese LANG (a locale this computer
// need not have generated) the status lines are translated, while --json says exactly what it
// says under LANG=C. The same over several units at once (--all), whose runs speak JSON to it.

#include "texts/UserTexts.h"
#include "translations/TranslationResources.h"
#include "SimEnvironment.h"
#include "tests/ProgramRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTranslator>
#include <QtTest>

#ifndef KX40T_UPDATE_EXE
#error "KX40T_UPDATE_EXE must name the built kx40t-update"
#endif

namespace {

constexpr int kRunTimeoutMs = 180000;
const char kFastDevice[] = "reentry=50";
// Two units, the second refusing every write: one updated, one failed with the window's message.
const char kTwoUnits[] = "devices=2,reentry=50,2:ng=data";

QProcessEnvironment localeEnvironment(const QString& lang, const char* device = kFastDevice)
{
    QProcessEnvironment env = simEnvironment(QLatin1String(device));
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), lang);
    return env;
}

ProgramRun run(const QStringList& args, const QString& lang, const char* device = kFastDevice)
{
    return runProgram(QStringLiteral(KX40T_UPDATE_EXE), args, localeEnvironment(lang, device), kRunTimeoutMs);
}

QString oneLine(const QString& text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// The events of a run over several units, per unit in the order each unit's run sent them (the
// units' runs interleave as they please), without times, rates and log names; the summary under "".
QMap<QString, QList<QJsonObject>> eventsPerUnit(const QByteArray& out)
{
    QMap<QString, QList<QJsonObject>> units;
    for (const QByteArray& line : out.trimmed().split('\n')) {
        QJsonObject object = QJsonDocument::fromJson(line).object();
        object.remove(QStringLiteral("bytesPerSecond"));
        if (object.value(QLatin1String("event")).toString() == QLatin1String("log"))
            object.remove(QStringLiteral("path"));  // named after the time of the run
        QJsonArray rows = object.value(QLatin1String("units")).toArray();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows.at(i).toObject();
            row.remove(QStringLiteral("ms"));
            rows.replace(i, row);
        }
        if (!rows.isEmpty())
            object.insert(QStringLiteral("units"), rows);
        units[object.value(QLatin1String("location")).toString()].append(object);
    }
    return units;
}

// The JSON events without what depends on the moment (the transfer rate).
QList<QJsonObject> steadyEvents(const QByteArray& out)
{
    QList<QJsonObject> events;
    for (const QByteArray& line : out.trimmed().split('\n')) {
        QJsonObject object = QJsonDocument::fromJson(line).object();
        object.remove(QStringLiteral("bytesPerSecond"));
        events.append(object);
    }
    return events;
}

} // namespace

class TestCliLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statusLinesTranslated_data();
    void statusLinesTranslated();
    void jsonAsUnderC_data();
    void jsonAsUnderC();
    void allUnitsTranslated_data();
    void allUnitsTranslated();
    void allUnitsJsonAsUnderC_data();
    void allUnitsJsonAsUnderC();

private:
    QList<QJsonObject> englishJson;
    QMap<QString, QList<QJsonObject>> englishAllJson;
};

void TestCliLanguage::initTestCase()
{
    kx40tInitTranslations();
    const ProgramRun english = run({QStringLiteral("--json")}, QStringLiteral("C"));
    QVERIFY(english.exitedNormally());
    QCOMPARE(english.exitCode, 0);
    englishJson = steadyEvents(english.out);
    QVERIFY(englishJson.size() > 10);

    const ProgramRun all = run({QStringLiteral("--all"), QStringLiteral("--json")}, QStringLiteral("C"), kTwoUnits);
    QVERIFY(all.exitedNormally());
    QCOMPARE(all.exitCode, 1);
    englishAllJson = eventsPerUnit(all.out);
    QCOMPARE(englishAllJson.keys(), (QStringList{QString(), QStringLiteral("sim-1"), QStringLiteral("sim-2")}));
}

void TestCliLanguage::statusLinesTranslated_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << QStringLiteral("de_DE.UTF-8") << QStringLiteral("de");
    QTest::newRow("Japanese") << QStringLiteral("ja_JP.UTF-8") << QStringLiteral("ja");
}

// Every status of a whole update, the version table's heading and the result are in the
// language, each on a line of its own, and the English lines are gone.
void TestCliLanguage::statusLinesTranslated()
{
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/kx40t_%1.qm").arg(language)));

    const ProgramRun r = run({}, lang);
    QVERIFY(r.exitedNormally());
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'));

    struct Expected {
        const char* context;
        const char* source;
    };
    const Expected expected[] = {
        {"UserTexts", messageTable[6]},  {"UserTexts", messageTable[8]},  {"UserTexts", messageTable[5]},
        {"UserTexts", messageTable[7]},  {"UserTexts", messageTable[13]}, {"CommandLine", "Firmware versions:"},
        {"CommandLine", "Firmware versions after the update:"},
    };
    for (const Expected& e : expected) {
        const QString translated = translator.translate(e.context, e.source);
        QVERIFY2(!translated.isEmpty() && translated != QLatin1String(e.source), e.source);
        QVERIFY2(lines.contains(translated), qPrintable(QStringLiteral("no line \"%1\" in:\n%2").arg(translated, r.out)));
        QVERIFY2(!lines.contains(QLatin1String(e.source)), e.source);
    }
    // Areas being written: the area name as it is, the words translated.
    const QString updating = translator.translate("UserTexts", messageTable[10]);
    QVERIFY2(lines.contains(QStringLiteral("BOOT") + updating), qPrintable(r.out));
}

void TestCliLanguage::jsonAsUnderC_data()
{
    statusLinesTranslated_data();
}

// The same events with the same English texts and identifiers, whatever the locale.
void TestCliLanguage::jsonAsUnderC()
{
    QFETCH(QString, lang);
    const ProgramRun r = run({QStringLiteral("--json")}, lang);
    QVERIFY(r.exitedNormally());
    QCOMPARE(r.exitCode, 0);
    const QList<QJsonObject> events = steadyEvents(r.out);
    QCOMPARE(events.size(), englishJson.size());
    for (int i = 0; i < events.size(); ++i)
        QCOMPARE(events.at(i), englishJson.at(i));
    // Statuses carry an identifier for scripts.
    bool completed = false;
    for (const QJsonObject& event : events) {
        if (event.value(QLatin1String("event")).toString() == QLatin1String("status")
            && event.value(QLatin1String("id")).toString() == QLatin1String("completed")) {
            completed = event.value(QLatin1String("text")).toString() == QLatin1String(messageTable[13]);
        }
    }
    QVERIFY(completed);
}

void TestCliLanguage::allUnitsTranslated_data()
{
    statusLinesTranslated_data();
}

// Over several units the parent shows what each unit's run said in English in the language:
// each unit's lines, how it ended, and the table with its headings and results.
void TestCliLanguage::allUnitsTranslated()
{
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/kx40t_%1.qm").arg(language)));
    const auto tr = [&translator](const char* context, const char* source) {
        const QString translated = translator.translate(context, source);
        return translated.isEmpty() ? QString::fromUtf8(source) : translated;
    };

    const ProgramRun r = run({QStringLiteral("--all")}, lang, kTwoUnits);
    QVERIFY(r.exitedNormally());
    QCOMPARE(r.exitCode, 1);
    const QString out = QString::fromUtf8(r.out);
    const QStringList lines = out.split(QLatin1Char('\n'));
    const auto hasLine = [&lines](const QString& line) { return lines.contains(line); };

    const QString updated = tr("CommandLine", "updated");
    const QString failed = tr("CommandLine", "failed: %1").arg(oneLine(tr("UserTexts", messageTable[4])));
    const QStringList expectedLines = {
        QStringLiteral("sim-1: ") + tr("UserTexts", messageTable[6]),
        QStringLiteral("sim-1: ") + tr("UserTexts", messageTable[13]),
        QStringLiteral("sim-2: ") + tr("CommandLine", "Firmware versions:"),
        QStringLiteral("sim-1: ") + tr("CommandLine", "ended: %1").arg(updated),
        QStringLiteral("sim-2: ") + tr("CommandLine", "ended: %1").arg(failed),
    };
    for (const QString& line : expectedLines)
        QVERIFY2(hasLine(line), qPrintable(QStringLiteral("no line \"%1\" in:\n%2").arg(line, out)));

    // The table: its headings, and each unit's result in the language.
    const auto heading = std::find_if(lines.begin(), lines.end(), [&tr](const QString& line) {
        return line.startsWith(tr("CommandLine", "LOCATION"));
    });
    QVERIFY2(heading != lines.end(), qPrintable(out));
    for (const char* source : {"SERIAL", "VERSIONS", "TIME", "RESULT"})
        QVERIFY2(heading->contains(tr("CommandLine", source)), qPrintable(*heading));
    QVERIFY2(!heading->contains(QLatin1String("RESULT")), qPrintable(*heading));
    const QString sim1 = *std::find_if(heading, lines.end(), [](const QString& l) { return l.startsWith(QLatin1String("sim-1 ")); });
    const QString sim2 = *std::find_if(heading, lines.end(), [](const QString& l) { return l.startsWith(QLatin1String("sim-2 ")); });
    QVERIFY2(sim1.endsWith(QLatin1String("  ") + updated), qPrintable(out));
    QVERIFY2(sim2.endsWith(QLatin1String("  ") + failed), qPrintable(out));
    QVERIFY2(!out.contains(QLatin1String("ended: ")), qPrintable(out));
}

void TestCliLanguage::allUnitsJsonAsUnderC_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("German") << QStringLiteral("de_DE.UTF-8");
}

// Each unit's events and the summary as under LANG=C: the same English texts and identifiers.
void TestCliLanguage::allUnitsJsonAsUnderC()
{
    QFETCH(QString, lang);
    const ProgramRun r = run({QStringLiteral("--all"), QStringLiteral("--json")}, lang, kTwoUnits);
    QVERIFY(r.exitedNormally());
    QCOMPARE(r.exitCode, 1);
    const QMap<QString, QList<QJsonObject>> units = eventsPerUnit(r.out);
    QCOMPARE(units.keys(), englishAllJson.keys());
    for (auto it = units.begin(); it != units.end(); ++it) {
        const QList<QJsonObject>& english = englishAllJson.value(it.key());
        QCOMPARE(it.value().size(), english.size());
        for (qsizetype i = 0; i < english.size(); ++i)
            QCOMPARE(it.value().at(i), english.at(i));
    }
}

QTEST_GUILESS_MAIN(TestCliLanguage)
#include "tst_cli_language.moc"
