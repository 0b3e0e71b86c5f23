// The window in the user's language: with LANG set to German the form, the About box and the
// names screen readers hear are German, while the product name and the maker's notice stay.

#include "app/AboutText.h"
#include "app/UpdaterDlg.h"
#include "app/UpdaterDlgAccessible.h"
#include "drivers/DriverSelection.h"
#include "drivers/sim/SimDriver.h"
#include "engine/CommandManager.h"
#include "resources/Resources.h"
#include "texts/Language.h"
#include "texts/UserTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

class TestWindowLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void formTexts_data();
    void formTexts();
    void aboutBox();
    void spokenAreaNames_data();
    void spokenAreaNames();

private:
    // Built once in initTestCase and shared by every test, so each test reads the same translated
    // form.
    std::unique_ptr<UpdaterDlg> dialog;
};

void TestWindowLanguage::initTestCase()
{
    // LC_ALL, LC_MESSAGES and LANGUAGE all take precedence over LANG, so they are cleared to leave
    // LANG as the only thing that picks the language.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("LANG", "de_DE.UTF-8");
    // The translations are installed before the dialog is constructed at the end of this function.
    QCOMPARE(installTranslations(), QStringLiteral("de"));
    kx40tInitResources();
    CommandManager::setTimeScaleForTesting(0.1);
    SimSettings settings;
    settings.reentryMs = 100;
    setCurrentSimDevice(std::make_shared<SimDevice>(settings));
    QString error;
    QVERIFY2(installDriver(DriverChoice::Sim, &error), qPrintable(error));
    dialog = std::make_unique<UpdaterDlg>(false);
}

void TestWindowLanguage::cleanupTestCase()
{
    // The dialog is destroyed before the simulated device is cleared.
    dialog.reset();
    setCurrentSimDevice(nullptr);
}

void TestWindowLanguage::formTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("caption") << "label" << QStringLiteral("Firmware-Version");
    QTest::newRow("About button") << "aboutButton" << QStringLiteral("Über …");
    QTest::newRow("status caption") << "label_5" << QStringLiteral("Status");
    QTest::newRow("Start button") << "pushButton_start" << QStringLiteral("Starten");
}

void TestWindowLanguage::formTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QWidget* widget = dialog->findChild<QWidget*>(name);
    QVERIFY(widget);
    // Every row names either a label or a push button, and both are compared by their text.
    if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), text);
    else
        QCOMPARE(qobject_cast<QPushButton*>(widget)->text(), text);
    // The title is the product name, in every language.
    QCOMPARE(dialog->windowTitle(), QString::fromUtf8(windowTitleText));
}

void TestWindowLanguage::aboutBox()
{
    // The title is translated while the product name inside it stays the same.
    QCOMPARE(aboutTitle(), QStringLiteral("Über KX40T Firmware Updater"));
    // Only the start and end of the text are checked, so the translated middle can change without
    // breaking this test.
    const QString text = aboutText(QString::fromUtf8(copyrightText));
    QVERIFY2(text.startsWith(QStringLiteral("KX40T Firmware Updater Version 1.0.1\n\n")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("Copyright (C) 2026 Velmor Brackwell.\n\n All rights reserved.")), qPrintable(text));
}

void TestWindowLanguage::spokenAreaNames_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("spoken");
    // Each row pairs the value as the window shows it, including any shownMessage suffix, with the
    // German name a screen reader should hear; a bare ": " is an area with no version.
    QTest::newRow("to be written") << QStringLiteral(": V1.00 -> V2.00")
                                   << QStringLiteral("Boot Version V1.00, wird aktualisiert auf V2.00");
    QTest::newRow("being written") << QStringLiteral(": V1.00 -> V2.00") + shownMessage(10)
                                   << QStringLiteral("Boot Version V1.00, wird gerade aktualisiert auf V2.00");
    QTest::newRow("written") << QStringLiteral(": V1.00 -> V2.00") + shownMessage(11)
                             << QStringLiteral("Boot Version V1.00, aktualisiert auf V2.00");
    QTest::newRow("no version") << QStringLiteral(": ") << QStringLiteral("Boot hat keine Firmware-Version");
}

// The suffixes the window shows are the German ones, and so are the words around the versions.
void TestWindowLanguage::spokenAreaNames()
{
    QFETCH(QString, value);
    QFETCH(QString, spoken);
    // The spoken name is built from the area name "Boot" and the shown value alone.
    QCOMPARE(areaValueAccessibleName(QStringLiteral("Boot"), value), spoken);
}

QTEST_MAIN(TestWindowLanguage)
#include "tst_windowlanguage.moc"
