// The language the front ends speak: chosen from the locale settings as gettext programs
// choose, English when nothing fits; texts keep an English form beside the translated one; and
// the translations the program carries load from its resources, with Qt's own beside them.

#include "texts/Language.h"
#include "texts/UserText.h"
#include "texts/UserTexts.h"
#include "translations/TranslationResources.h"

#include <QCoreApplication>
#include <QMap>
#include <QTranslator>
#include <QtTest>

namespace {

using Settings = QMap<QString, QString>;

QString choose(const Settings& settings)
{
    return chooseLanguage([&settings](const char* name) { return settings.value(QLatin1String(name)); },
                          translatedLanguages());
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void chosenFromLocaleSettings_data();
    void chosenFromLocaleSettings();
    void textKeepsBothForms();
    void placeHoldersInValuesStay();
    void everyLanguageIsEmbedded_data();
    void everyLanguageIsEmbedded();
    void installedForTheSystemLocale();
};

void TestLanguage::chosenFromLocaleSettings_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("language");

    QTest::newRow("nothing set") << Settings{} << QString();
    QTest::newRow("C") << Settings{{"LANG", "C"}} << QString();
    QTest::newRow("C.UTF-8") << Settings{{"LANG", "C.UTF-8"}} << QString();
    QTest::newRow("POSIX") << Settings{{"LANG", "POSIX"}} << QString();
    QTest::newRow("English") << Settings{{"LANG", "en_US.UTF-8"}} << QString();
    QTest::newRow("German") << Settings{{"LANG", "de_DE.UTF-8"}} << QStringLiteral("de");
    QTest::newRow("Austrian German") << Settings{{"LANG", "de_AT.UTF-8"}} << QStringLiteral("de");
    QTest::newRow("modifier") << Settings{{"LANG", "fr_FR.UTF-8@euro"}} << QStringLiteral("fr");
    QTest::newRow("no encoding") << Settings{{"LANG", "ja_JP"}} << QStringLiteral("ja");
    QTest::newRow("Simplified Chinese") << Settings{{"LANG", "zh_CN.UTF-8"}} << QStringLiteral("zh_CN");
    QTest::newRow("Singapore Chinese") << Settings{{"LANG", "zh_SG.UTF-8"}} << QStringLiteral("zh_CN");
    // Traditional script readers are not given the simplified one.
    QTest::newRow("Traditional Chinese") << Settings{{"LANG", "zh_TW.UTF-8"}} << QString();
    QTest::newRow("Brazilian Portuguese") << Settings{{"LANG", "pt_BR.UTF-8"}} << QStringLiteral("pt_BR");
    QTest::newRow("European Portuguese") << Settings{{"LANG", "pt_PT.UTF-8"}} << QStringLiteral("pt_BR");
    QTest::newRow("Korean") << Settings{{"LANG", "ko_KR.UTF-8"}} << QStringLiteral("ko");
    QTest::newRow("no translation") << Settings{{"LANG", "ru_RU.UTF-8"}} << QString();
    QTest::newRow("LC_MESSAGES over LANG") << Settings{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "es_ES.UTF-8"}}
                                           << QStringLiteral("es");
    QTest::newRow("LC_ALL over all") << Settings{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "es_ES.UTF-8"},
                                                 {"LC_ALL", "it_IT.UTF-8"}}
                                     << QStringLiteral("it");
    QTest::newRow("LC_ALL C over all") << Settings{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "C"}} << QString();
    QTest::newRow("LANGUAGE first") << Settings{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ko:de"}}
                                    << QStringLiteral("ko");
    QTest::newRow("LANGUAGE skips what is missing") << Settings{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ru:fr"}}
                                                    << QStringLiteral("fr");
    QTest::newRow("LANGUAGE falls back to LANG") << Settings{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "ru"}}
                                                 << QStringLiteral("ja");
    QTest::newRow("LANGUAGE prefers English") << Settings{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en_GB:de"}}
                                              << QString();
    // As gettext: with the C locale, LANGUAGE is not looked at.
    QTest::newRow("LANGUAGE under C") << Settings{{"LANG", "C"}, {"LANGUAGE", "de"}} << QString();
    QTest::newRow("LANGUAGE alone") << Settings{{"LANGUAGE", "de"}} << QString();
}

void TestLanguage::chosenFromLocaleSettings()
{
    QFETCH(Settings, settings);
    QFETCH(QString, language);
    QCOMPARE(choose(settings), language);
}

// Without a translation both forms are the English text; numbers are put in both.
void TestLanguage::textKeepsBothForms()
{
    const UserText text = userText(lowBatteryText, "low-battery").arg(7);
    QCOMPARE(text.english(), QStringLiteral("The computer's battery is too low (7 %). Connect it to power and press Start again."));
    QCOMPARE(text.translated(), text.english());
    QCOMPARE(text.id(), QStringLiteral("low-battery"));
    QCOMPARE(messageText(13).english(), QStringLiteral("Completed!"));
    QCOMPARE(messageText(13).id(), QStringLiteral("completed"));
    QVERIFY(UserText().isEmpty());
}

// A value with its own "%2" (a path, a device's words) is not filled in again.
void TestLanguage::placeHoldersInValuesStay()
{
    const UserText text = UserText(QStringLiteral("%1 and %2")).arg(QStringLiteral("/tmp/%2")).arg(QStringLiteral("x"));
    QCOMPARE(text.english(), QStringLiteral("/tmp/%2 and x"));
    QCOMPARE(text.translated(), QStringLiteral("/tmp/%2 and x"));
    const UserText inner = UserText(QStringLiteral("[%1]")).arg(UserText(QStringLiteral("%1!")).arg(QStringLiteral("%1")));
    QCOMPARE(inner.english(), QStringLiteral("[%1!]"));
}

void TestLanguage::everyLanguageIsEmbedded_data()
{
    QTest::addColumn<QString>("language");
    for (const QString& language : translatedLanguages())
        QTest::newRow(qPrintable(language)) << language;
}

// Each language's file is in the resources and translates a window text and a shared one.
void TestLanguage::everyLanguageIsEmbedded()
{
    QFETCH(QString, language);
    kx40tInitTranslations();
    QTranslator translator;
    QVERIFY2(translator.load(QStringLiteral(":/i18n/kx40t_%1.qm").arg(language)), qPrintable(language));
    const QString start = translator.translate("UpdaterDlg", "Start");
    QVERIFY(!start.isEmpty() && start != QLatin1String("Start"));
    const QString completed = translator.translate("UserTexts", messageTable[13]);
    QVERIFY(!completed.isEmpty() && completed != QLatin1String(messageTable[13]));
}

// LANG alone chooses the language; the locale need not be generated on this computer.
void TestLanguage::installedForTheSystemLocale()
{
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("LANG", "de_DE.UTF-8");
    QCOMPARE(installTranslations(), QStringLiteral("de"));
    QCOMPARE(messageText(13).translated(), QStringLiteral("Fertig!"));
    QCOMPARE(messageText(13).english(), QStringLiteral("Completed!"));
    QCOMPARE(QCoreApplication::translate("UpdaterDlg", "Close"), QStringLiteral("Schließen"));
    // Qt's own catalogue beside ours: the option parser's texts are German too.
    const QString qtText = QCoreApplication::translate("QCommandLineParser", "Displays help on commandline options.");
    QVERIFY2(qtText != QLatin1String("Displays help on commandline options."), qPrintable(qtText));
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
