// kx40t-update in the user's language: under a German or Japanese LANG (a locale this computer
// need not have generated) the status lines are translated, while --json says exactly what it
// says under LANG=C.

#include "texts/UserTexts.h"
#include "translations/TranslationResources.h"
#include "SimEnvironment.h"
#include "tests/ProgramRun.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>
#include <QtTest>

#ifndef KX40T_UPDATE_EXE
#error "KX40T_UPDATE_EXE must name the built kx40t-update"
#endif

namespace {

constexpr int kRunTimeoutMs = 180000;
const char kFastDevice[] = "reentry=50";

QProcessEnvironment localeEnvironment(const QString& lang)
{
    QProcessEnvironment env = simEnvironment(QLatin1String(kFastDevice));
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), lang);
    return env;
}

ProgramRun run(const QStringList& args, const QString& lang)
{
    return runProgram(QStringLiteral(KX40T_UPDATE_EXE), args, localeEnvironment(lang), kRunTimeoutMs);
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

private:
    QList<QJsonObject> englishJson;
};

void TestCliLanguage::initTestCase()
{
    kx40tInitTranslations();
    const ProgramRun english = run({QStringLiteral("--json")}, QStringLiteral("C"));
    QVERIFY(english.exitedNormally());
    QCOMPARE(english.exitCode, 0);
    englishJson = steadyEvents(english.out);
    QVERIFY(englishJson.size() > 10);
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

QTEST_GUILESS_MAIN(TestCliLanguage)
#include "tst_cli_language.moc"
